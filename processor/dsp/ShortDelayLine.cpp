#include "ShortDelayLine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void ShortDelayLine::clear() noexcept
{
    ring.fill (0.0);
    counter = 0;
}

void ShortDelayLine::setDelay (int samples) noexcept
{
    delay = std::clamp (samples, 0, maxDelay);
}

namespace
{
// to[i] = from[i] as a double, 0 for a sample that is not finite (exponent field all ones).
void widenFinite (const float* from, double* to, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    for (; i + 2 <= n; i += 2)
    {
        const __m128i x = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (from + i));
        const __m128i bad = _mm_cmpeq_epi32 (_mm_and_si128 (x, exponent), exponent);
        _mm_storeu_pd (to + i, _mm_cvtps_pd (_mm_castsi128_ps (_mm_andnot_si128 (bad, x))));
    }
#endif
    for (; i < n; ++i)
        to[i] = std::isfinite (from[i]) ? (double) from[i] : 0.0;
}

void narrow (const double* from, float* to, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2)
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (to + i), _mm_castps_si128 (_mm_cvtpd_ps (_mm_loadu_pd (from + i))));
#endif
    for (; i < n; ++i)
        to[i] = (float) from[i];
}
} // namespace

void ShortDelayLine::processBlock (float* samples, int n) noexcept
{
    // Stretches of at most size - delay samples go into the ring whole and then come out delay
    // back: the writes do not reach the entries the stretch's reads take. Each ring access is at
    // most two contiguous runs.
    double* const r = ring.data();
    for (int start = 0; start < n;)
    {
        const int count = std::min (n - start, size - delay);
        float* x = samples + start;

        const int firstIn = std::min (count, size - counter);
        widenFinite (x, r + counter, firstIn);
        widenFinite (x + firstIn, r, count - firstIn);

        const int read = (counter - delay + size) & (size - 1);
        const int firstOut = std::min (count, size - read);
        narrow (r + read, x, firstOut);
        narrow (r, x + firstOut, count - firstOut);

        counter = (counter + count) & (size - 1);
        start += count;
    }
}
