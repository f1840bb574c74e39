/*
    The gallery's sheets. Each sheet source file registers one drawing function under a
    file name with a static SheetRegistration; the main draws every registered sheet.

        static const gallery::SheetRegistration reg ("knobs", [] { return drawKnobSheet(); });
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace gallery
{
struct Sheet
{
    juce::String name;                 // output file name without ".png"
    std::function<juce::Image()> draw; // renders the whole sheet
};

// All registered sheets, sorted by name.
std::vector<Sheet> registeredSheets();

struct SheetRegistration
{
    SheetRegistration (const char* name, std::function<juce::Image()> draw);
};

// The skins a sheet shows: one per circuit in index order, then the default skin.
constexpr int numSkins = 10;

// The caption of a skin index: the circuit's display name, or "default" for the default skin.
juce::String skinName (int skinIndex);
} // namespace gallery
