#pragma once

// Knurling and brushed-metal sheen: the two primitives every knob painter builds on.

#include "skin/SheenTables.h"

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// Fills wedges of the circle as wide as bounds (its height is ignored), one wedge of
// wedgeDegrees every stepDegrees from startDegrees (degrees clockwise from 12 o'clock).
void drawTickRing (juce::Graphics& g, juce::Rectangle<float> bounds, float startDegrees,
                   float stepDegrees, float wedgeDegrees, juce::Colour colour);

// Fills the circle as wide as bounds with an angle-dependent colour from the table
// (180 overlapping 2.15-degree wedges).
void drawConicSheen (juce::Graphics& g, juce::Rectangle<float> bounds, const SheenTable& table);

// Colour of the sheen at a whole angle in degrees (0 at 9 o'clock, clockwise).
juce::Colour conicSheenColour (const SheenTable& table, float degrees);
} // namespace brovane
