#pragma once

// Draws the nine faceplates, one per skin style: a painted or brushed panel in the style's
// colours with its seams, screw holes and printed rules. Every feature is placed in design-grid
// units and taken through the style's band maps to image pixels, so that the editor's
// resampler puts it back on the grid where the controls sit.

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
// The plate of a style 0..8: plateImageWidth x plateImageHeight, opaque RGB.
juce::Image paintPlate (int style);
} // namespace artgen
