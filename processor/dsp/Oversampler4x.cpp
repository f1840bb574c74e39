#include "Oversampler4x.h"

#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
void splitPhases (std::array<std::array<double, Phases>, Len>& phases, const std::array<double, N>& taps) noexcept
{
    for (size_t i = 0; i < Phases; ++i)
        for (size_t k = 0; k < Len; ++k)
            phases[k][i] = taps[i + Phases * k];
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
// Four running sums (acc[0..3]) as two SSE2 pairs of doubles; every sum adds its terms in the
// same order as a scalar loop would, so the results are the same to the bit.
struct Sums4
{
#if defined(__SSE2__)
    __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();

    // acc[i] += a[i] * b[i]
    void add (const double* a, const double* b) noexcept
    {
        lo = _mm_add_pd (lo, _mm_mul_pd (_mm_loadu_pd (a), _mm_loadu_pd (b)));
        hi = _mm_add_pd (hi, _mm_mul_pd (_mm_loadu_pd (a + 2), _mm_loadu_pd (b + 2)));
    }
    // acc[i] += a[i] * v
    void add (const double* a, double v) noexcept
    {
        const __m128d vv = _mm_set1_pd (v);
        lo = _mm_add_pd (lo, _mm_mul_pd (_mm_loadu_pd (a), vv));
        hi = _mm_add_pd (hi, _mm_mul_pd (_mm_loadu_pd (a + 2), vv));
    }
    void store (double* out) const noexcept
    {
        _mm_storeu_pd (out, lo);
        _mm_storeu_pd (out + 2, hi);
    }
#else
    double acc[4] = { 0.0, 0.0, 0.0, 0.0 };

    void add (const double* a, const double* b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            acc[i] += a[i] * b[i];
    }
    void add (const double* a, double v) noexcept
    {
        for (int i = 0; i < 4; ++i)
            acc[i] += a[i] * v;
    }
    void store (double* out) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            out[i] = acc[i];
    }
#endif

    double total() const noexcept
    {
        double a[4];
        store (a);
        return (a[0] + a[1]) + (a[2] + a[3]);
    }
};

// Polyphase interpolation: the zero-stuffed input only has every fourth sample non-zero, so
// output phase i needs taps i, i+4, i+8 ... against the last L base-rate inputs.
template <size_t L>
const double* pushInterpolation (std::array<double, 2 * L>& ring, int& index, double input) noexcept
{
    const double x = 4.0 * input;
    ring[(size_t) index] = x;
    ring[(size_t) index + L] = x;
    const double* newest = ring.data() + index + L; // newest[-k] is the input k samples back
    index = index + 1 == (int) L ? 0 : index + 1;
    return newest;
}

template <size_t L>
void interpolate (const std::array<std::array<double, 4>, L>& phaseTaps, std::array<double, 2 * L>& ring,
                  int& index, double input, double* output) noexcept
{
    const double* newest = pushInterpolation<L> (ring, index, input);
    Sums4 acc;
    for (size_t k = 0; k < L; ++k)
        acc.add (phaseTaps[k].data(), newest[-(std::ptrdiff_t) k]);
    acc.store (output);
}

// Backwards ring: each new sample goes one place down, so ring[index + k] is the input k
// samples back and the window reads forwards against the taps. Returns the window.
template <size_t N>
const double* pushDecimation (std::array<double, 2 * N>& ring, int& index, const double* input) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        index = index == 0 ? (int) N - 1 : index - 1;
        ring[(size_t) index] = input[i];
        ring[(size_t) index + N] = input[i];
    }
    return ring.data() + index;
}

template <size_t N>
double decimate (const std::array<double, N>& taps, std::array<double, 2 * N>& ring, int& index,
                 const double* input) noexcept
{
    const double* window = pushDecimation<N> (ring, index, input);
    Sums4 acc;
    for (size_t j = 0; j < N; j += 4)
        acc.add (taps.data() + j, window + j);
    return acc.total();
}

// Two channels side by side; each channel's sums run in the same order as alone.
template <size_t L>
void interpolatePair (const std::array<std::array<double, 4>, L>& tapsA, std::array<double, 2 * L>& ringA, int& indexA,
                      double inputA, double* outputA,
                      const std::array<std::array<double, 4>, L>& tapsB, std::array<double, 2 * L>& ringB, int& indexB,
                      double inputB, double* outputB) noexcept
{
    const double* newestA = pushInterpolation<L> (ringA, indexA, inputA);
    const double* newestB = pushInterpolation<L> (ringB, indexB, inputB);
    Sums4 accA, accB;
    for (size_t k = 0; k < L; ++k)
    {
        accA.add (tapsA[k].data(), newestA[-(std::ptrdiff_t) k]);
        accB.add (tapsB[k].data(), newestB[-(std::ptrdiff_t) k]);
    }
    accA.store (outputA);
    accB.store (outputB);
}

template <size_t N>
void decimatePair (const std::array<double, N>& tapsA, std::array<double, 2 * N>& ringA, int& indexA,
                   const double* inputA, double& outputA,
                   const std::array<double, N>& tapsB, std::array<double, 2 * N>& ringB, int& indexB,
                   const double* inputB, double& outputB) noexcept
{
    const double* windowA = pushDecimation<N> (ringA, indexA, inputA);
    const double* windowB = pushDecimation<N> (ringB, indexB, inputB);
    Sums4 accA, accB;
    for (size_t j = 0; j < N; j += 4)
    {
        accA.add (tapsA.data() + j, windowA + j);
        accB.add (tapsB.data() + j, windowB + j);
    }
    outputA = accA.total();
    outputB = accB.total();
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

void Oversampler4x::upsamplePair (Oversampler4x& a, double inputA, double* outputA, Oversampler4x& b, double inputB,
                                  double* outputB) noexcept
{
    if (a.longFilters != b.longFilters)
    {
        a.upsample (inputA, outputA);
        b.upsample (inputB, outputB);
    }
    else if (a.longFilters)
        interpolatePair (a.longPhaseTaps, a.longUpHistory, a.longUpIndex, inputA, outputA,
                         b.longPhaseTaps, b.longUpHistory, b.longUpIndex, inputB, outputB);
    else
        interpolatePair (a.shortPhaseTaps, a.shortUpHistory, a.shortUpIndex, inputA, outputA,
                         b.shortPhaseTaps, b.shortUpHistory, b.shortUpIndex, inputB, outputB);
}

void Oversampler4x::downsamplePair (Oversampler4x& a, const double* inputA, double& outputA, Oversampler4x& b,
                                    const double* inputB, double& outputB) noexcept
{
    if (a.longFilters != b.longFilters)
    {
        outputA = a.downsample (inputA);
        outputB = b.downsample (inputB);
    }
    else if (a.longFilters)
        decimatePair (a.longTaps, a.longDownHistory, a.longDownIndex, inputA, outputA,
                      b.longTaps, b.longDownHistory, b.longDownIndex, inputB, outputB);
    else
        decimatePair (a.shortTaps, a.shortDownHistory, a.shortDownIndex, inputA, outputA,
                      b.shortTaps, b.shortDownHistory, b.shortDownIndex, inputB, outputB);
}
