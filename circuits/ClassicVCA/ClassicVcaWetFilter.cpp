#include "ClassicVcaWetFilter.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/WideEncoding.h"

#include <algorithm>
#include <cmath>

#if defined(KV5R_AVX_ENCODING)
#include <immintrin.h>
#endif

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

void ClassicVcaWetFilter::allowWidePath (bool allowed) noexcept
{
    wide = allowed && avxEncodingAvailable();
}

void ClassicVcaWetFilter::reset() noexcept
{
    history.fill (0.0);
    position = 0;
}

void ClassicVcaWetFilter::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // Newest pair at position, older ones above it (the ring runs backwards).
    position = position == 0 ? maxTaps - 1 : position - 1;
    double* const slot = history.data() + 2 * position;
    slot[0] = slot[2 * maxTaps] = inL;
    slot[1] = slot[2 * maxTaps + 1] = inR;

    double out[2];
    if (wide)
    {
        processWide (slot, out);
    }
    else
    {
        // Two running sums keep more of the products in flight.
        DoublePair even, odd;
        int k = 0;
        for (; k + 1 < tapCount; k += 2)
        {
            even += DoublePair::load (tapPairs.data() + 2 * k) * DoublePair::load (slot + 2 * k);
            odd += DoublePair::load (tapPairs.data() + 2 * k + 2) * DoublePair::load (slot + 2 * k + 2);
        }
        if (k < tapCount)
            even += DoublePair::load (tapPairs.data() + 2 * k) * DoublePair::load (slot + 2 * k);
        (even + odd).store (out);
    }
    outL = out[0];
    outR = out[1];
}

#if defined(KV5R_AVX_ENCODING)
// The two running sums of the pair path side by side in one register: lanes (even left, even
// right, odd left, odd right). Multiplies and adds stay separate (no fused multiply-add), so
// every lane rounds as the pair path does.
__attribute__ ((target ("avx"))) void ClassicVcaWetFilter::processWide (const double* window, double* out) const noexcept
{
    __m256d sums = _mm256_setzero_pd();
    int k = 0;
    for (; k + 1 < tapCount; k += 2)
        sums = _mm256_add_pd (sums, _mm256_mul_pd (_mm256_loadu_pd (tapPairs.data() + 2 * k), _mm256_loadu_pd (window + 2 * k)));
    __m128d even = _mm256_castpd256_pd128 (sums);
    const __m128d odd = _mm256_extractf128_pd (sums, 1);
    if (k < tapCount)
        even = _mm_add_pd (even, _mm_mul_pd (_mm_loadu_pd (tapPairs.data() + 2 * k), _mm_loadu_pd (window + 2 * k)));
    _mm_storeu_pd (out, _mm_add_pd (even, odd));
}
#else
void ClassicVcaWetFilter::processWide (const double*, double*) const noexcept
{
}
#endif
