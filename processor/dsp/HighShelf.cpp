/*
 * Computes the shelf's five coefficients, all divided by a0 so that the filter's leading feedback
 * coefficient is 1.
 */
#include "HighShelf.h"

#include "DspMath.h"

#include <cmath>

void designHighShelf (BiquadCoefficients& c, double frequencyHz, double gainDb, double sampleRate) noexcept
{
    if (! std::isfinite (frequencyHz) || ! std::isfinite (gainDb) || ! std::isfinite (sampleRate)
        || ! (sampleRate > 0.0) || ! (frequencyHz > 0.0) || gainDb == 0.0)
    {
        c = BiquadCoefficients {};
        return;
    }

    using brovane::pi;
    // A is the square root of the shelf's linear gain: 20 dB gives about 3.162, and the response
    // rises from 1 at DC to A squared, 10, at the Nyquist frequency.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * limitBiquadFrequency (frequencyHz, sampleRate) / sampleRate;
    const double cosw = std::cos (w0);
    const double t = 2.0 * std::sqrt (A) * (std::sin (w0) / 2.0) * std::sqrt (2.0);
    const double a0 = (A + 1.0) - (A - 1.0) * cosw + t;

    c.b0 = A * ((A + 1.0) + (A - 1.0) * cosw + t) / a0;
    c.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosw) / a0;
    c.b2 = A * ((A + 1.0) + (A - 1.0) * cosw - t) / a0;
    c.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosw) / a0;
    c.a2 = ((A + 1.0) - (A - 1.0) * cosw - t) / a0;
}
