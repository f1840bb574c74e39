#pragma once

// High-shelf biquad design after the Audio EQ Cookbook with shelf slope 1.

#include "BiquadCoefficients.h"

// Fills c with a high shelf at frequencyHz (Hz) of gainDb (dB) for sampleRate (Hz). Arguments
// that cannot give a filter (non-finite, rate or frequency not positive) and a gain of exactly
// 0 dB give the identity. Frequencies are limited to 0.45 of the sample rate.
void designHighShelf (BiquadCoefficients& c, double frequencyHz, double gainDb, double sampleRate) noexcept;
