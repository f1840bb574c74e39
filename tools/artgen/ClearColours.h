#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
// Fully transparent black and white: what the knob and dial pictures start from, and the ends
// of the gradients that fade to nothing.
inline const juce::Colour clear { 0x00000000u };
inline const juce::Colour clearWhite { 0x00ffffffu };
} // namespace artgen
