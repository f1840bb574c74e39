#include "TT2AWaveshaper.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/WideEncoding.h"

#include <algorithm>
#include <immintrin.h>

namespace
{
// Powers step^1 .. step^8 of a one-pole's retained share.
void fillPowers (double* powers, double step) noexcept
{
    double p = 1.0;
    for (int i = 0; i < 8; ++i)
        powers[i] = p *= 1.0 - step;
}
} // namespace

TT2AWaveshaper::TT2AWaveshaper() noexcept
{
    allowWidePath (true);
}

void TT2AWaveshaper::allowWidePath (bool allowed) noexcept
{
    wide = allowed && avxEncodingAvailable();
}

void TT2AWaveshaper::prepare (double sampleRate) noexcept
{
    const double r4 = 4.0 * sampleRate;
    attackCoef = brovane::onePoleStep (r4 * 0.0015);
    releaseCoef = brovane::onePoleStep (r4 * 0.03);
    lowCoef = 1.0 - OnePoleFilter::coefficientFor (150.0, r4);
    absCoef = 1.0 - OnePoleFilter::coefficientFor (80.0, r4);
    fillPowers (attackPowers, attackCoef);
    fillPowers (releasePowers, releaseCoef);
    reset();
}

void TT2AWaveshaper::reset() noexcept
{
    env = low = lowAbs = absLevel = 0.0;
    k2 = k3 = 0.0;
    envTarget = 1e-4;
}

double TT2AWaveshaper::advance (double u) noexcept
{
    const double k = std::clamp (u, -5.0, 5.0);
    env += (envTarget - env) * (envTarget > env ? attackCoef : releaseCoef);
    low += (k - low) * lowCoef;
    lowAbs += (std::abs (low) - lowAbs) * absCoef;
    absLevel += (std::abs (k) - absLevel) * absCoef;
    return k;
}

double TT2AWaveshaper::shape (double u) noexcept
{
    const double k = advance (u);
    return softClipBeyondTwo (tt2ashaper::shapeCurve (k, std::max (1e-4, env), lowAbs, absLevel, k2, k3));
}

void TT2AWaveshaper::shapeFrame (double* left, double* right) noexcept
{
#if defined(KV5R_AVX_ENCODING)
    if (wide)
    {
        shapeFrameWide (left, right);
        return;
    }
#endif
    shapeFrameBody (left, right);
}

#if defined(KV5R_AVX_ENCODING)
// The same operations in AVX's encoding (see WideEncoding.h).
__attribute__ ((target ("avx"))) void TT2AWaveshaper::shapeFrameWide (double* left, double* right) noexcept
{
    shapeFrameBody (left, right);
}
#endif

#if defined(KV5R_AVX_ENCODING)
// shapeCurves on two pairs per operation: each lane sees tt2ashaper::shapeCurve's operations,
// operands and order (pairMax (a, b) is maxpd (b, a), pairMin likewise; no fused multiply-add),
// so the values equal the SSE2 path's to the bit.
__attribute__ ((target ("avx"))) void TT2AWaveshaper::shapeCurvesWide (double* pairs, const double* evenGains,
                                                                       const double* oddGains, const Envelopes& en,
                                                                       int count) noexcept
{
    const __m256d magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    for (int n = 0; n < count; ++n)
    {
        double* frame = pairs + 8 * n;
        const __m256d gains = _mm256_set1_pd (evenGains[n]), cubes = _mm256_set1_pd (oddGains[n]);
        __m256d beyondTwo = _mm256_setzero_pd();
        for (int i = 0; i < 4; i += 2)
        {
            const int v = 4 * n + i;
            const __m256d e = _mm256_loadu_pd (reinterpret_cast<const double*> (en.floors + v));
            const __m256d lowMagnitude = _mm256_loadu_pd (reinterpret_cast<const double*> (en.lowLevels + v));
            const __m256d magnitudeLevel = _mm256_loadu_pd (reinterpret_cast<const double*> (en.levels + v));
            const __m256d k = _mm256_min_pd (_mm256_set1_pd (5.0), _mm256_max_pd (_mm256_set1_pd (-5.0), _mm256_loadu_pd (frame + 2 * i)));

            const __m256d level = _mm256_max_pd (magnitudeLevel, _mm256_set1_pd (1e-6));
            const __m256d r = _mm256_div_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (level, e));
            const __m256d inverseE = _mm256_mul_pd (level, r);
            const __m256d p = _mm256_min_pd (_mm256_set1_pd (1.0),
                                             _mm256_max_pd (_mm256_setzero_pd(), _mm256_mul_pd (_mm256_mul_pd (lowMagnitude, e), r)));
            const __m256d q = _mm256_min_pd (_mm256_mul_pd (_mm256_set1_pd (4.0), e),
                                             _mm256_max_pd (_mm256_mul_pd (_mm256_set1_pd (-4.0), e), k));
            const __m256d q2OverE = _mm256_mul_pd (_mm256_mul_pd (q, q), inverseE);
            const __m256d even = _mm256_sub_pd (_mm256_set1_pd (0.0027), _mm256_mul_pd (_mm256_set1_pd (0.0027 * 0.52), p));
            const __m256d odd = _mm256_sub_pd (gains, _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (p, p), p), cubes));
            const __m256d y = _mm256_add_pd (
                k, _mm256_mul_pd (q2OverE, _mm256_add_pd (even, _mm256_mul_pd (_mm256_mul_pd (odd, q), inverseE))));
            _mm256_storeu_pd (frame + 2 * i, y);
            beyondTwo = _mm256_or_pd (beyondTwo, _mm256_cmp_pd (_mm256_and_pd (magnitude, y), _mm256_set1_pd (2.0), _CMP_GT_OS));
        }
        if (_mm256_movemask_pd (beyondTwo) != 0)
            tt2ashaper::boundFrame (frame);
    }
}
#endif

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeFrameBody (double* left, double* right) noexcept
{
    const DoublePair l01 = DoublePair::load (left), l23 = DoublePair::load (left + 2);
    const DoublePair r01 = DoublePair::load (right), r23 = DoublePair::load (right + 2);
    alignas (16) double frame[8];
    DoublePair (_mm_unpacklo_pd (l01.v, r01.v)).store (frame);
    DoublePair (_mm_unpackhi_pd (l01.v, r01.v)).store (frame + 2);
    DoublePair (_mm_unpacklo_pd (l23.v, r23.v)).store (frame + 4);
    DoublePair (_mm_unpackhi_pd (l23.v, r23.v)).store (frame + 6);
    shapePairs (frame);
    const DoublePair f0 = DoublePair::load (frame), f1 = DoublePair::load (frame + 2);
    const DoublePair f2 = DoublePair::load (frame + 4), f3 = DoublePair::load (frame + 6);
    DoublePair (_mm_unpacklo_pd (f0.v, f1.v)).store (left);
    DoublePair (_mm_unpacklo_pd (f2.v, f3.v)).store (left + 2);
    DoublePair (_mm_unpackhi_pd (f0.v, f1.v)).store (right);
    DoublePair (_mm_unpackhi_pd (f2.v, f3.v)).store (right + 2);
}
