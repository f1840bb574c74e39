/*
 * Computes biquad coefficients for a low shelf and a peak, divided through by a0 so that five
 * describe the filter. Each design first asks usable and, when refused, overwrites c with the
 * default coefficients, so none of an earlier design survive. Otherwise it derives the amplitude A
 * and the angle w0 and builds the coefficients from them.
 */
#include "ToneFilters.h"

#include "DspMath.h"

#include <cmath>

namespace
{
using brovane::pi;

// False for arguments that cannot give a filter, and for a neutral gain: the identity is then a
// true pass-through, whatever state an earlier design left in the filter.
bool usable (double frequencyHz, double gainDb, double sampleRate) noexcept
{
    return std::isfinite (frequencyHz) && std::isfinite (gainDb) && std::isfinite (sampleRate)
           && sampleRate > 0.0 && frequencyHz > 0.0 && gainDb != 0.0;
}
} // namespace

void designLowShelf (BiquadCoefficients& c, double frequencyHz, double gainDb, double sampleRate) noexcept
{
    if (! usable (frequencyHz, gainDb, sampleRate))
    {
        c = BiquadCoefficients {};
        return;
    }

    // A is the square root of the linear gain, since the shelf reaches A squared at 0 Hz: 12 dB
    // gives A near 1.995 and a gain near 3.98.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * limitBiquadFrequency (frequencyHz, sampleRate) / sampleRate;
    const double cosw = std::cos (w0);
    const double t = 2.0 * std::sqrt (A) * (std::sin (w0) / 2.0) * std::sqrt (2.0);
    const double a0 = (A + 1.0) + (A - 1.0) * cosw + t;

    c.b0 = A * ((A + 1.0) - (A - 1.0) * cosw + t) / a0;
    c.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosw) / a0;
    c.b2 = A * ((A + 1.0) - (A - 1.0) * cosw - t) / a0;
    c.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosw) / a0;
    c.a2 = ((A + 1.0) + (A - 1.0) * cosw - t) / a0;
}

void designPeak (BiquadCoefficients& c, double frequencyHz, double q, double gainDb, double sampleRate) noexcept
{
    // usable does not see q, which divides in alpha below.
    if (! usable (frequencyHz, gainDb, sampleRate) || ! std::isfinite (q) || ! (q > 0.0))
    {
        c = BiquadCoefficients {};
        return;
    }

    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * limitBiquadFrequency (frequencyHz, sampleRate) / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha / A;

    c.b0 = (1.0 + alpha * A) / a0;
    c.b1 = -2.0 * std::cos (w0) / a0;
    // Both polynomials share their middle term.
    c.a1 = c.b1;
    c.b2 = (1.0 - alpha * A) / a0;
    c.a2 = (1.0 - alpha / A) / a0;
}
