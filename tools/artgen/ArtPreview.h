#pragma once

// A quick look at the knob art as the knob widget composes it: five positions of every strip
// and the dial kinds over a plate-grey ground, for checking the art by eye.

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
// Draws the preview from the PNGs in folder; false when an image is missing.
bool writeKnobArtPreview (const juce::File& folder, const juce::File& output);
} // namespace artgen
