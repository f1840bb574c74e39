#pragma once

// Draws the square knob images: the numbered dial of kind 14 (back, turning dial, top), the
// stepped cap of kind 15 and the kind-6 backdrop. Each is drawn about the rotation centre the
// rendering code uses for it, so the art turns without wobble.

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
juce::Image paintDialBack (int size);
juce::Image paintDialCap (int size);
juce::Image paintSteppedDialCap (int size);
juce::Image paintDialTop (int size);
juce::Image paintKnobBackdrop (int size);

// The knob box and size (pixels) whose dial square is the whole size x size image.
juce::Rectangle<float> dialKnobBox (int size, bool stepped, float& knobSize);
} // namespace artgen
