#pragma once

// Low-shelf and peaking biquad designs after the Audio EQ Cookbook (shelf slope 1), next to the
// shared high shelf: the saturation stage's tone shaping and the circuits' side-chain filters.

#include "processor/dsp/BiquadCoefficients.h"

// Fills c with a low shelf at frequencyHz (Hz) of gainDb (dB) for sampleRate (Hz); arguments that
// cannot give a filter, and a gain of exactly 0 dB, give the identity. Frequencies are limited
// to 0.45 of the sample rate.
void designLowShelf (BiquadCoefficients& c, double frequencyHz, double gainDb, double sampleRate) noexcept;

// Fills c with a peaking filter at frequencyHz (Hz), quality q and gainDb (dB) for sampleRate
// (Hz); arguments that cannot give a filter, and a gain of exactly 0 dB, give the identity.
// Frequencies are limited to 0.45 of the sample rate.
void designPeak (BiquadCoefficients& c, double frequencyHz, double q, double gainDb, double sampleRate) noexcept;
