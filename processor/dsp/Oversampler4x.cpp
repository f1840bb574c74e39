#include "Oversampler4x.h"

#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0 (double x) noexcept
{
    const double halfSquared = (x / 2.0) * (x / 2.0);
    double sum = 1.0;
    double term = 1.0;

    for (int k = 1; k <= 20; ++k)
    {
        term *= halfSquared / ((double) k * (double) k);
        sum += term;
        if (term < 1e-12)
            break;
    }
    return sum;
}

// Kaiser-windowed sinc low-pass normalised to a coefficient sum of 1. sincArgumentScale turns
// the tap offset m into the sinc argument (the sinc is sin(z)/z with z = scale·m).
template <size_t N>
void designKaiserSinc (std::array<double, N>& taps, double beta, double sincArgumentScale) noexcept
{
    const double centre = ((double) N - 1.0) / 2.0;
    const double i0Beta = besselI0 (beta);
    double sum = 0.0;

    for (size_t n = 0; n < N; ++n)
    {
        const double m = (double) n - centre;
        const double ratio = m / centre;
        const double radicand = std::max (0.0, 1.0 - ratio * ratio);
        const double window = besselI0 (beta * std::sqrt (radicand)) / i0Beta;
        const double z = sincArgumentScale * m;
        const double sinc = std::abs (m) < 1e-10 ? 1.0 : std::sin (z) / z;
        taps[n] = sinc * window;
        sum += taps[n];
    }

    for (auto& t : taps)
        t /= sum;
}

template <size_t Phases, size_t Len, size_t N>
void splitPhases (std::array<std::array<double, Len>, Phases>& phases, const std::array<double, N>& taps) noexcept
{
    for (size_t i = 0; i < Phases; ++i)
        for (size_t k = 0; k < Len; ++k)
            phases[i][k] = taps[i + Phases * k];
}
} // namespace

Oversampler4x::Oversampler4x()
{
    designShort();
}

void Oversampler4x::setCutoff (double cyclesPerOversampledSample) noexcept
{
    if (! std::isfinite (cyclesPerOversampledSample))
        return;

    const double c = std::clamp (cyclesPerOversampledSample, 0.05, 0.24);
    if (std::abs (c - cutoff) >= 1e-12)
    {
        cutoff = c;
        designShort();
    }
}

void Oversampler4x::prepare (double newSampleRate) noexcept
{
    // A rate that cannot be real falls back to the default rather than picking a set at random.
    if (! std::isfinite (newSampleRate) || ! (newSampleRate > 0.0))
        newSampleRate = 44100.0;

    sampleRate = newSampleRate;
    oversampledRate = factor * newSampleRate;
    longFilters = newSampleRate < longFilterRateLimit;
    if (longFilters)
        designLong();
    reset();
}

void Oversampler4x::reset() noexcept
{
    longUpHistory.fill (0.0);
    longDownHistory.fill (0.0);
    shortUpHistory.fill (0.0);
    shortDownHistory.fill (0.0);
    longUpIndex = longDownIndex = shortUpIndex = shortDownIndex = 0;
}

void Oversampler4x::designLong() noexcept
{
    // Cut at one eighth of the oversampled rate, the base-rate Nyquist frequency.
    designKaiserSinc (longTaps, 7.0, pi / 4.0);
    splitPhases (longPhaseTaps, longTaps);
}

void Oversampler4x::designShort() noexcept
{
    designKaiserSinc (shortTaps, 8.0, 2.0 * pi * cutoff);
    splitPhases (shortPhaseTaps, shortTaps);
    ++shortDesignCount;
}

namespace
{
// Polyphase interpolation: the zero-stuffed input only has every fourth sample non-zero, so
// output phase i needs taps i, i+4, i+8 ... against the last L base-rate inputs.
template <size_t L>
void interpolate (const std::array<std::array<double, L>, 4>& phaseTaps, std::array<double, 2 * L>& ring,
                  int& index, double input, double* output) noexcept
{
    const double x = 4.0 * input;
    ring[(size_t) index] = x;
    ring[(size_t) index + L] = x;
    const double* newest = ring.data() + index + L; // newest[-k] is the input k samples back

    // Four independent sums side by side keep the multiply-adds pipelined.
    double acc[4] = { 0.0, 0.0, 0.0, 0.0 };
    for (size_t k = 0; k < L; ++k)
    {
        const double v = newest[-(std::ptrdiff_t) k];
        for (size_t i = 0; i < 4; ++i)
            acc[i] += phaseTaps[i][k] * v;
    }
    for (size_t i = 0; i < 4; ++i)
        output[i] = acc[i];
    index = (index + 1) % (int) L;
}

template <size_t N>
double decimate (const std::array<double, N>& taps, std::array<double, 2 * N>& ring, int& index,
                 const double* input) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        ring[(size_t) index] = input[i];
        ring[(size_t) index + N] = input[i];
        index = (index + 1) % (int) N;
    }

    const int newestIndex = (index + (int) N - 1) % (int) N;
    const double* newest = ring.data() + newestIndex + N;
    double acc[4] = { 0.0, 0.0, 0.0, 0.0 };
    for (size_t j = 0; j < N; j += 4)
        for (size_t i = 0; i < 4; ++i)
            acc[i] += taps[j + i] * newest[-(std::ptrdiff_t) (j + i)];
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}
} // namespace

void Oversampler4x::upsample (double input, double* output) noexcept
{
    if (longFilters)
        interpolate (longPhaseTaps, longUpHistory, longUpIndex, input, output);
    else
        interpolate (shortPhaseTaps, shortUpHistory, shortUpIndex, input, output);
}

double Oversampler4x::downsample (const double* input) noexcept
{
    if (longFilters)
        return decimate (longTaps, longDownHistory, longDownIndex, input);
    return decimate (shortTaps, shortDownHistory, shortDownIndex, input);
}
