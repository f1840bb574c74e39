#include "ClassicVcaWetFilter.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(KV5R_SIMD)
#include <immintrin.h>
#endif

namespace
{
// Sums the windows of `group` consecutive samples: the window of the j-th newest starts j pairs
// above newest, and its output pair goes j pairs below newestOut. taps holds each tap twice.
template <int group>
void sumPairs (const double* taps, int tapCount, const double* newest, double* newestOut) noexcept
{
    // Two running sums per sample (even and odd taps), as a one-sample filter would keep them.
    DoublePair even[group], odd[group];
    int k = 0;
    for (; k + 1 < tapCount; k += 2)
    {
        const DoublePair t0 = DoublePair::load (taps + 2 * k);
        const DoublePair t1 = DoublePair::load (taps + 2 * k + 2);
        for (int j = 0; j < group; ++j)
        {
            even[j] += t0 * DoublePair::load (newest + 2 * (j + k));
            odd[j] += t1 * DoublePair::load (newest + 2 * (j + k) + 2);
        }
    }
    if (k < tapCount)
    {
        const DoublePair t0 = DoublePair::load (taps + 2 * k);
        for (int j = 0; j < group; ++j)
            even[j] += t0 * DoublePair::load (newest + 2 * (j + k));
    }
    for (int j = 0; j < group; ++j)
        (even[j] + odd[j]).store (newestOut - 2 * j);
}

#if defined(KV5R_SIMD)
// The two running sums of the pair path side by side in one register: lanes (even left, even
// right, odd left, odd right). Multiplies and adds stay separate (no fused multiply-add), so
// every lane rounds as the pair path does.
template <int group>
__attribute__ ((target ("avx"))) void sumAvx (const double* taps, int tapCount, const double* newest, double* newestOut) noexcept
{
    __m256d sums[group];
    for (int j = 0; j < group; ++j)
        sums[j] = _mm256_setzero_pd();
    int k = 0;
    for (; k + 1 < tapCount; k += 2)
    {
        const __m256d t = _mm256_loadu_pd (taps + 2 * k);
        for (int j = 0; j < group; ++j)
            sums[j] = _mm256_add_pd (sums[j], _mm256_mul_pd (t, _mm256_loadu_pd (newest + 2 * (j + k))));
    }
    for (int j = 0; j < group; ++j)
    {
        __m128d even = _mm256_castpd256_pd128 (sums[j]);
        const __m128d odd = _mm256_extractf128_pd (sums[j], 1);
        if (k < tapCount)
            even = _mm_add_pd (even, _mm_mul_pd (_mm_loadu_pd (taps + 2 * k), _mm_loadu_pd (newest + 2 * (j + k))));
        _mm_storeu_pd (newestOut - 2 * j, _mm_add_pd (even, odd));
    }
}
#else
// No second encoding on this target.
template <int group>
void sumAvx (const double* taps, int tapCount, const double* newest, double* newestOut) noexcept
{
    sumPairs<group> (taps, tapCount, newest, newestOut);
}
#endif
} // namespace

void ClassicVcaWetFilter::design (const Oversampler4x& prepared) noexcept
{
    Oversampler4x probe = prepared;
    probe.reset();

    double response[maxTaps];
    double up[Oversampler4x::factor];
    for (int n = 0; n < maxTaps; ++n)
    {
        probe.upsample (n == 0 ? 1.0 : 0.0, up);
        response[n] = probe.downsample (up);
    }

    tapCount = 1;
    for (int n = 0; n < maxTaps; ++n)
        if (response[n] != 0.0)
            tapCount = n + 1;
    tapPairs.fill (0.0);
    for (int n = 0; n < tapCount; ++n)
        tapPairs[(size_t) (2 * n)] = tapPairs[(size_t) (2 * n + 1)] = response[n];
    reset();
}

void ClassicVcaWetFilter::limitEncoding (SimdEncoding ceiling) noexcept
{
    avx = widestEncoding (ceiling) >= SimdEncoding::avx;
}

void ClassicVcaWetFilter::reset() noexcept
{
    history.fill (0.0);
    position = 0;
}

void ClassicVcaWetFilter::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const double in[2] = { inL, inR };
    double out[2];
    process (in, out, 1);
    outL = out[0];
    outR = out[1];
}

void ClassicVcaWetFilter::process (const double* in, double* out, int count) noexcept
{
    for (; count > maxBlock; count -= maxBlock, in += 2 * maxBlock, out += 2 * maxBlock)
        process (in, out, maxBlock);
    if (count <= 0)
        return;

    // The ring runs backwards: each new pair goes below the one before it.
    for (int n = 0; n < count; ++n)
    {
        position = position == 0 ? ringPairs - 1 : position - 1;
        double* const slot = history.data() + 2 * position;
        slot[0] = slot[2 * ringPairs] = in[2 * n];
        slot[1] = slot[2 * ringPairs + 1] = in[2 * n + 1];
    }

    // Several samples at once keep several running sums in flight; each sample's sums still
    // take its products in the one order. The window of the group's newest sample may start
    // near the top of the ring: the mirror above it holds the rest.
    int n = 0;
    auto run = [&] (auto group) {
        constexpr int g = decltype (group)::value;
        for (; n + g <= count; n += g)
        {
            int newest = position + count - n - g;
            newest = newest >= ringPairs ? newest - ringPairs : newest;
            const double* const window = history.data() + 2 * newest;
            double* const newestOut = out + 2 * (n + g - 1);
            if (avx)
                sumAvx<g> (tapPairs.data(), tapCount, window, newestOut);
            else
                sumPairs<g> (tapPairs.data(), tapCount, window, newestOut);
        }
    };
    run (std::integral_constant<int, 4>());
    run (std::integral_constant<int, 2>());
    run (std::integral_constant<int, 1>());
}
