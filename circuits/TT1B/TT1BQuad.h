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

// Four entries of a table at the lanes' indices, by four loads (faster here than a gather).
__attribute__ ((target ("avx2"))) inline __m256d lookup (const double* table, __m256i index) noexcept
{
    const __m128i low = _mm256_castsi256_si128 (index), high = _mm256_extracti128_si256 (index, 1);
    const __m128d first = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (low)), table + _mm_extract_epi64 (low, 1));
    const __m128d second = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (high)), table + _mm_extract_epi64 (high, 1));
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (first), second, 1);
}

// fastLogQuad with its two table reads as loads: the same operations on the same entries, so
// the same bits.
__attribute__ ((target ("avx2"))) inline __m256d log (__m256d x) noexcept
{
    namespace F = fastmath;
    const __m256i bits = _mm256_castpd_si256 (x);
    const __m256i exponentBits = _mm256_or_si256 (_mm256_srli_epi64 (bits, 52), _mm256_set1_epi64x (0x4330000000000000ll));
    const __m256d k = _mm256_sub_pd (_mm256_castsi256_pd (exponentBits), _mm256_set1_pd (F::twoPow52 + 1023.0));
    const __m256i j = _mm256_and_si256 (_mm256_srli_epi64 (bits, 52 - F::tableBits), _mm256_set1_epi64x (F::tableSize - 1));
    const __m256i mantissa = _mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi64x (0x000fffffffffffffll)),
                                              _mm256_set1_epi64x (0x3ff0000000000000ll));
    const __m256d r = _mm256_sub_pd (_mm256_mul_pd (_mm256_castsi256_pd (mantissa), lookup (F::tables.inverseCentre, j)), _mm256_set1_pd (1.0));
    const __m256d r2 = _mm256_mul_pd (r, r);
    const __m256d high = _mm256_add_pd (_mm256_add_pd (_mm256_set1_pd (-0.25), _mm256_mul_pd (r, _mm256_set1_pd (0.2))),
                                        _mm256_mul_pd (r2, _mm256_set1_pd (-1.0 / 6.0)));
    const __m256d low = _mm256_add_pd (_mm256_set1_pd (-0.5), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 3.0)));
    const __m256d log1p = _mm256_add_pd (r, _mm256_mul_pd (r2, _mm256_add_pd (low, _mm256_mul_pd (r2, high))));
    return _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (k, _mm256_set1_pd (F::ln2Hi)), lookup (F::tables.logCentre, j)),
                          _mm256_add_pd (log1p, _mm256_mul_pd (k, _mm256_set1_pd (F::ln2Lo))));
}

// fastToDb of four levels: 20·log10, or floorDb at or below 1e-7.
__attribute__ ((target ("avx2"))) inline __m256d toDb (__m256d linear, double floorDb) noexcept
{
    const __m256d audible = _mm256_cmp_pd (linear, _mm256_set1_pd (1.0e-7), _CMP_GT_OS);
    const __m256d db = _mm256_mul_pd (log (linear), _mm256_set1_pd (20.0 / fastmath::ln10));
    return select (audible, db, _mm256_set1_pd (floorDb));
}

// x^y for positive normal x, as fastPow.
__attribute__ ((target ("avx2"))) inline __m256d pow (__m256d x, double y) noexcept
{
    return fastExpQuad (_mm256_mul_pd (_mm256_set1_pd (y), log (x)));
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
