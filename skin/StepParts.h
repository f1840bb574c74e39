/*
    Flat toggle segments of stacked switch groups and the parts of the step selector: the
    inset frame, the value window and the arrow keys.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// One segment of a stacked toggle group; topShadow (0..1) shades the top while off.
void drawToggleFace (juce::Graphics& g, juce::Rectangle<float> area, bool on,
                     bool roundTop, bool roundBottom, float topShadow);

// Black inset frame with a light lip below; returns the inner area.
juce::Rectangle<float> drawInsetWindow (juce::Graphics& g, juce::Rectangle<float> area);

// Value window of a step selector with the text centred (design size fontSize, weight 400).
void drawStepWindow (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                     juce::Colour textColour, float fontSize);

// Arrow key of a step selector with a triangle pointing left or right.
void drawStepArrow (juce::Graphics& g, juce::Rectangle<float> area, bool pointLeft, juce::Colour arrowColour);
} // namespace brovane
