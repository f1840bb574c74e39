#pragma once

// Four-lane forms of the fitted-curve model's per-sample maps, for code compiled where
// KV5R_AVX_ENCODING is defined and run only where the processor has AVX2 (checked at run time).
// Per lane each takes the operations of its pair form in the same order, with no fused
// multiply-add, so each lane's value equals the pair form's (and so the scalar form's) to the bit.

#include "TT1BCurves.h"

#include "processor/dsp/FastExpLogQuad.h"

#if defined(KV5R_AVX_ENCODING)
namespace tt1bquad
{
// a where mask is set, else b.
__attribute__ ((target ("avx2"))) inline __m256d select (__m256d mask, __m256d a, __m256d b) noexcept
{
    return _mm256_or_pd (_mm256_and_pd (mask, a), _mm256_andnot_pd (mask, b));
}

// pairMax (a, b) and pairMin (a, b): the operands in the pair forms' order.
__attribute__ ((target ("avx2"))) inline __m256d max (__m256d a, __m256d b) noexcept { return _mm256_max_pd (b, a); }
__attribute__ ((target ("avx2"))) inline __m256d min (__m256d a, __m256d b) noexcept { return _mm256_min_pd (b, a); }

__attribute__ ((target ("avx2"))) inline __m256d clamp (__m256d x, double lo, double hi) noexcept
{
    return min (max (x, _mm256_set1_pd (lo)), _mm256_set1_pd (hi));
}

// fastToDb of four levels: 20·log10, or floorDb at or below 1e-7.
__attribute__ ((target ("avx2"))) inline __m256d toDb (__m256d linear, double floorDb) noexcept
{
    const __m256d audible = _mm256_cmp_pd (linear, _mm256_set1_pd (1.0e-7), _CMP_GT_OS);
    const __m256d db = _mm256_mul_pd (fastLogQuad (linear), _mm256_set1_pd (20.0 / fastmath::ln10));
    return select (audible, db, _mm256_set1_pd (floorDb));
}

// x^y for positive normal x, as fastPow.
__attribute__ ((target ("avx2"))) inline __m256d pow (__m256d x, double y) noexcept
{
    return fastExpQuad (_mm256_mul_pd (_mm256_set1_pd (y), fastLogQuad (x)));
}

// tt1bGainComputer of four levels in dB.
__attribute__ ((target ("avx2"))) inline __m256d gainComputer (__m256d levelDb, const TT1BCurve& c) noexcept
{
    const __m256d o = _mm256_sub_pd (levelDb, _mm256_set1_pd (c.fittedThreshold));
    const double halfWidth = 0.5 * c.kneeWidth;
    const __m256d slope = _mm256_set1_pd (c.slope);
    const __m256d above = _mm256_mul_pd (o, slope);
    const __m256d kneeEntry = _mm256_add_pd (o, _mm256_set1_pd (halfWidth));
    const __m256d inKnee = _mm256_div_pd (_mm256_mul_pd (_mm256_mul_pd (kneeEntry, kneeEntry), slope), _mm256_set1_pd (2.0 * c.kneeWidth));
    const __m256d overKnee = _mm256_cmp_pd (o, _mm256_set1_pd (halfWidth), _CMP_GE_OS);
    const __m256d intoKnee = _mm256_cmp_pd (o, _mm256_set1_pd (-halfWidth), _CMP_GT_OS);
    const __m256d g = select (overKnee, above, _mm256_and_pd (intoKnee, inKnee));
    return _mm256_add_pd (clamp (g, 0.0, 60.0), _mm256_set1_pd (c.offset));
}

// oneMinusExpNegative of four values.
__attribute__ ((target ("avx2"))) inline __m256d oneMinusExpNegative (__m256d x) noexcept
{
    const __m256d x2 = _mm256_mul_pd (x, x);
    const __m256d x4 = _mm256_mul_pd (x2, x2);
    const __m256d p01 = _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (_mm256_set1_pd (0.5), x));
    const __m256d p23 = _mm256_sub_pd (_mm256_set1_pd (1.0 / 6.0), _mm256_mul_pd (x, _mm256_set1_pd (1.0 / 24.0)));
    const __m256d p45 = _mm256_sub_pd (_mm256_set1_pd (1.0 / 120.0), _mm256_mul_pd (x, _mm256_set1_pd (1.0 / 720.0)));
    const __m256d p67 = _mm256_sub_pd (_mm256_set1_pd (1.0 / 5040.0), _mm256_mul_pd (x, _mm256_set1_pd (1.0 / 40320.0)));
    const __m256d p03 = _mm256_add_pd (p01, _mm256_mul_pd (x2, p23));
    const __m256d p47 = _mm256_add_pd (p45, _mm256_mul_pd (x2, p67));
    const __m256d series = _mm256_mul_pd (x, _mm256_add_pd (_mm256_add_pd (p03, _mm256_mul_pd (x4, p47)),
                                                            _mm256_mul_pd (_mm256_mul_pd (x4, x4), _mm256_set1_pd (1.0 / 362880.0))));
    const __m256d small = _mm256_cmp_pd (x, _mm256_set1_pd (0.0625), _CMP_LT_OS);
    if (_mm256_movemask_pd (small) == 15)
        return series;
    const __m256d large = _mm256_sub_pd (_mm256_set1_pd (1.0), fastExpQuad (_mm256_xor_pd (x, _mm256_set1_pd (-0.0))));
    return select (small, series, large);
}

// The one-pole step 1 - exp(-1/samples) of four values, as the model's stepFor.
__attribute__ ((target ("avx2"))) inline __m256d stepFor (__m256d samples) noexcept
{
    return oneMinusExpNegative (_mm256_div_pd (_mm256_set1_pd (1.0), samples));
}
} // namespace tt1bquad
#endif
