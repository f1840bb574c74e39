/*
    Small plate primitives: text pressed into a metal plate, and a domed panel screw.
*/
#pragma once

#include "CircuitSkin.h"

namespace brovane
{
// Draws text engraved into the plate: a shadow/highlight pass (or two) by the skin's
// darkInk flag, then the skin's ink. alpha (0..1) dims the whole result.
void drawEngravedText (juce::Graphics& g, const CircuitSkin& skin, const juce::String& text,
                       juce::Rectangle<float> area, juce::Justification justification,
                       const juce::Font& font, float alpha = 1.0f);

// Domed screw head of diameter 12 x unit pixels centred on centre, its cross slot turned
// clockwise by angleDegrees.
void drawScrewHead (juce::Graphics& g, juce::Point<float> centre, float unit, float angleDegrees);
} // namespace brovane
