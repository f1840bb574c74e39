#include "Oversampler4x.h"

#include "DoublePair.h"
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
        if (n >= N / 2)
        {
            // The mirror image, exactly: the folded filters rely on it.
            taps[n] = taps[N - 1 - n];
            sum += taps[n];
            continue;
        }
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

} // namespace

void Oversampler4x::foldInterpolationTaps (const double* taps, int count, PhaseRow* rows) noexcept
{
    const int length = count / factor;
    for (int k = 0; k < length / 2; ++k)
        for (int i = 0; i < 2; ++i)
        {
            const double near = taps[i + factor * k];
            const double far = taps[i + factor * (length - 1 - k)];
            rows[k][(size_t) i] = near + far;
            rows[k][(size_t) i + 2] = near - far;
        }
}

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
    foldInterpolationTaps (longTaps.data(), longTapCount, longFoldedTaps.data());
}

void Oversampler4x::designShort() noexcept
{
    designKaiserSinc (shortTaps, 8.0, 2.0 * pi * cutoff);
    foldInterpolationTaps (shortTaps.data(), shortTapCount, shortFoldedTaps.data());
    ++shortDesignCount;
}

namespace
{
// Four running sums (acc[0..3]) as two pairs of doubles; every sum adds its terms in the same
// order as a scalar loop would, so the results are the same to the bit.
struct Sums4
{
    DoublePair lo, hi;

    // acc[0..1] += a[0..1] * u, acc[2..3] += a[2..3] * v
    void add (const double* a, double u, double v) noexcept
    {
        lo = lo + DoublePair::load (a) * DoublePair (u);
        hi = hi + DoublePair::load (a + 2) * DoublePair (v);
    }
    // acc[i] += a[i] * b[i]
    void add (const double* a, const double* b) noexcept
    {
        lo = lo + DoublePair::load (a) * DoublePair::load (b);
        hi = hi + DoublePair::load (a + 2) * DoublePair::load (b + 2);
    }
    // The folded interpolation's outputs from its sums (s0, s1, d0, d1): half of s0 + d0,
    // s1 + d1, s1 - d1, s0 - d0.
    void storeUnfolded (double* out) const noexcept
    {
        const DoublePair half (0.5);
        ((lo + hi) * half).store (out);
        swapLanes ((lo - hi) * half).store (out + 2);
    }
    double total() const noexcept { return (lo.low() + lo.high()) + (hi.low() + hi.high()); }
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

// The folded interpolation: for k < L/2 the sum and the difference of the inputs k and L-1-k
// samples back meet the folded taps of row k.
template <size_t L>
void interpolate (const std::array<Oversampler4x::PhaseRow, L / 2>& folded, std::array<double, 2 * L>& ring, int& index,
                  double input, double* output) noexcept
{
    const double* newest = pushInterpolation<L> (ring, index, input);
    Sums4 acc;
    for (size_t k = 0; k < L / 2; ++k)
    {
        const double near = newest[-(std::ptrdiff_t) k], far = newest[-(std::ptrdiff_t) (L - 1 - k)];
        acc.add (folded[k].data(), near + far, near - far);
    }
    acc.storeUnfolded (output);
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
void interpolatePair (const std::array<Oversampler4x::PhaseRow, L / 2>& tapsA, std::array<double, 2 * L>& ringA, int& indexA,
                      double inputA, double* outputA,
                      const std::array<Oversampler4x::PhaseRow, L / 2>& tapsB, std::array<double, 2 * L>& ringB, int& indexB,
                      double inputB, double* outputB) noexcept
{
    const double* newestA = pushInterpolation<L> (ringA, indexA, inputA);
    const double* newestB = pushInterpolation<L> (ringB, indexB, inputB);
    Sums4 accA, accB;
    for (size_t k = 0; k < L / 2; ++k)
    {
        const double nearA = newestA[-(std::ptrdiff_t) k], farA = newestA[-(std::ptrdiff_t) (L - 1 - k)];
        const double nearB = newestB[-(std::ptrdiff_t) k], farB = newestB[-(std::ptrdiff_t) (L - 1 - k)];
        accA.add (tapsA[k].data(), nearA + farA, nearA - farA);
        accB.add (tapsB[k].data(), nearB + farB, nearB - farB);
    }
    accA.storeUnfolded (outputA);
    accB.storeUnfolded (outputB);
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
        interpolate<longPhaseLength> (longFoldedTaps, longUpHistory, longUpIndex, input, output);
    else
        interpolate<shortPhaseLength> (shortFoldedTaps, shortUpHistory, shortUpIndex, input, output);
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
        interpolatePair<longPhaseLength> (a.longFoldedTaps, a.longUpHistory, a.longUpIndex, inputA, outputA,
                                          b.longFoldedTaps, b.longUpHistory, b.longUpIndex, inputB, outputB);
    else
        interpolatePair<shortPhaseLength> (a.shortFoldedTaps, a.shortUpHistory, a.shortUpIndex, inputA, outputA,
                                           b.shortFoldedTaps, b.shortUpHistory, b.shortUpIndex, inputB, outputB);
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
