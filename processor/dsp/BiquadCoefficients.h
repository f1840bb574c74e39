#pragma once

// Normalised biquad coefficients (a0 = 1) and a transposed-direct-form-II state to run them:
// y = b0·x + s1, s1 = b1·x - a1·y + s2, s2 = b2·x - a2·y.

#include <algorithm>

// The highest design frequency of the biquad designs, as a share of the sample rate: safely
// below Nyquist, where sin(w0) stays positive and the poles inside the unit circle.
constexpr double maxBiquadFrequencyRatio = 0.45;

// A design frequency (Hz) limited to what a biquad at sampleRate (Hz) can take.
inline double limitBiquadFrequency (double frequencyHz, double sampleRate) noexcept
{
    return std::min (frequencyHz, maxBiquadFrequencyRatio * sampleRate);
}

struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

struct BiquadState
{
    double s1 = 0.0;
    double s2 = 0.0;

    void reset() noexcept { s1 = s2 = 0.0; }

    // One sample through the filter c.
    double process (const BiquadCoefficients& c, double x) noexcept
    {
        const double y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }
};
