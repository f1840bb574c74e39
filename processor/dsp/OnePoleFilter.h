#pragma once

// First-order low-pass low = (1 - a)·x + a·low, optionally returned as the high-pass x - low.

#include "processor/dsp/DspMath.h"

#include <cmath>

struct OnePoleFilter
{
    double a = 0.0; // pole, exp(-2π·f/sampleRate)
    double state = 0.0;
    bool highPass = false;

    // Sets the pole for a corner frequency in Hz at a sample rate in Hz.
    void setCutoff (double frequencyHz, double sampleRate) noexcept { a = coefficientFor (frequencyHz, sampleRate); }
    // The pole exp(-2π·f/sampleRate) for a corner in Hz (0 when the rate is not positive).
    static double coefficientFor (double frequencyHz, double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0) || ! std::isfinite (frequencyHz))
            return 0.0;
        return std::exp (-2.0 * brovane::pi * frequencyHz / sampleRate);
    }

    void reset() noexcept { state = 0.0; }

    // One sample in, one out.
    double process (double x) noexcept
    {
        const double low = (1.0 - a) * x + a * state;
        state = low;
        return highPass ? x - low : low;
    }
};

// One-pole smoothing step 1 - exp(-1/(T·sampleRate)) for a time constant T in seconds; 1 (no
// smoothing) when the product is not positive.
inline double smoothingStep (double seconds, double sampleRate) noexcept
{
    const double product = seconds * sampleRate;
    if (! (product > 0.0))
        return 1.0;
    return 1.0 - std::exp (-1.0 / product);
}
