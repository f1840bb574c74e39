/*
    One strip of the parallel mixer and the mixer's strip layout: which strips a chain shows
    and where their rectangles lie in the panel's content box.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace brovane
{
struct MixerStrip
{
    enum Kind : std::int32_t
    {
        Drive = 0,
        Slot = 1,
        Dry = 2,
        Add = 3,
        Master = 4,
    };

    std::int32_t kind = Drive;
    std::int32_t slot = -1; // slot index 0..9 of a Slot strip, else -1
    std::int32_t lane = 0;  // the slot's lane 0..6 (0: in series), else 0
    juce::Rectangle<float> bounds, header, faderTrack, valueBox;

    bool hasFader() const noexcept { return kind != Add && ! (kind == Slot && lane == 0); }
};

// Where the strips stand: one x per strip column (DRIVE, the slot and ADD columns, DRY,
// MASTER), the strip width, the columns' top and height.
struct MixerColumns
{
    std::vector<float> x;
    float width = 96.0f, top = 0.0f, height = 420.0f;
};

// The strips of a chain of chainCount slots (1..10) with the given lanes: DRIVE, one per
// slot, ADD while there are fewer than six slots, DRY, MASTER. Rectangles are left empty.
std::vector<MixerStrip> buildMixerStrips (int chainCount, const std::array<int, 10>& lanes);

// Lays the strips out in the content box and fills their rectangles. Up to six slot and ADD
// strips stand in the six lane columns of the fixed nine-column grid (pitch 106); more are
// spread evenly over the content box with a narrower pitch, so no two strips overlap.
MixerColumns layoutMixerStrips (std::vector<MixerStrip>& strips, juce::Rectangle<float> content);
} // namespace brovane
