#pragma once

// Every image the generator can draw, grouped in sets that the build asks for by name
// ("knobs" now; faceplates, the logo, the mixer background and the fader cap are further
// sets with their own painters).

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace artgen
{
// How an image is stored: PNG (knob art, logo fallback), JPEG (photograph-like plates and
// the mixer background) or raw R, G, B, A bytes row by row (the fader cap bitmap).
enum class ArtFormat
{
    png,
    jpeg,
    rawRgba,
};

struct ArtItem
{
    const char* set;
    const char* fileName;
    int width;
    int height;
    bool drawsText; // drawn on the main thread (the font machinery is not shared safely)
    std::function<juce::Image()> paint;
    ArtFormat format = ArtFormat::png;
};

const std::vector<ArtItem>& artItems();
} // namespace artgen
