#pragma once

#include <juce_core/juce_core.h>

namespace brovane
{
/** The mixer's fader law, shared by the editor's mixer panel and the controller bridge.
    Fraction 0 is -60 dB (silence), 0.5 is -12 dB, 0.8 unity and 1 is +6 dB; piecewise linear
    in decibels between those points. */
float faderFractionToGain (float fraction) noexcept;

/** The inverse of faderFractionToGain: gains at or below 0.0005 (or below -60 dB) give 0, gains
    above +6 dB count as +6 dB. */
float gainToFaderFraction (float gain) noexcept;

/** The SEND knobs' value text: "-inf" at or below -59.5 dB, else a signed value with one decimal. */
juce::String formatSendDb (double decibels);
} // namespace brovane
