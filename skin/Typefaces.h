/*
    The one source of fonts for every painter: the two embedded cuts of the house typeface,
    so the panels never depend on the fonts installed on the user's computer.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// Font of the embedded face chosen by a CSS-style weight (below 600 Regular, else Bold).
// The font height is height x 1.22 x 1.2 pixels (framework-clamped to 0.1..10000);
// a finite, non-zero extraKerning (proportion of the height) is added between characters.
juce::Font getFont (float height, int weight = 400, float extraKerning = 0.0f);

// The embedded typeface handles themselves (created on first use, kept until the
// framework shuts down).
juce::Typeface::Ptr getRegularTypeface();
juce::Typeface::Ptr getBoldTypeface();
} // namespace brovane
