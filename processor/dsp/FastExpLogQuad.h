#pragma once

// fastExp and fastLog on four lanes with AVX2's 256-bit integer steps and table reads, for
// code compiled where KV5R_AVX_ENCODING is defined and run only where the processor has AVX2
// (checked at run time). Per lane the same operations in the same order as FastExpLog.h's pair
// forms, with no fused multiply-add, so each lane gives the same bits as the pair form.

#include "FastExpLog.h"
#include "WideEncoding.h"

#if defined(KV5R_AVX_ENCODING)
#include <immintrin.h>

// True when the processor runs AVX2 (the build has the four-lane forms wherever it has AVX's).
inline bool avx2Available() noexcept { return avxEncodingAvailable() && __builtin_cpu_supports ("avx2") != 0; }

// Four entries of a table at the lanes' indices, by four loads: on the processors measured a
// gather of two or more reads runs more slowly than the loads.
__attribute__ ((target ("avx2"))) inline __m256d tableLookupQuad (const double* table, __m256i index) noexcept
{
    const __m128i low = _mm256_castsi256_si128 (index), high = _mm256_extracti128_si256 (index, 1);
    const __m128d first = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (low)), table + _mm_extract_epi64 (low, 1));
    const __m128d second = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (high)), table + _mm_extract_epi64 (high, 1));
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (first), second, 1);
}

__attribute__ ((target ("avx2"))) inline __m256d fastExpQuad (__m256d argument) noexcept
{
    namespace F = fastmath;
    const __m256d x = _mm256_min_pd (_mm256_set1_pd (F::expHighest), _mm256_max_pd (_mm256_set1_pd (F::expLowest), argument));
    const __m256d t = _mm256_add_pd (_mm256_mul_pd (x, _mm256_set1_pd (F::stepsPerLn2)), _mm256_set1_pd (F::roundingMagic));
    const __m256d n = _mm256_sub_pd (t, _mm256_set1_pd (F::roundingMagic));
    const __m256d r = _mm256_sub_pd (_mm256_sub_pd (x, _mm256_mul_pd (n, _mm256_set1_pd (F::ln2StepHi))),
                                     _mm256_mul_pd (n, _mm256_set1_pd (F::ln2StepLo)));
    const __m256i steps = _mm256_sub_epi64 (_mm256_castpd_si256 (t), _mm256_set1_epi64x ((long long) F::roundingMagicBits));
    const __m256i j = _mm256_and_si256 (steps, _mm256_set1_epi64x (F::tableSize - 1));
    const __m256i entries = _mm256_castpd_si256 (_mm256_i64gather_pd (F::tables.exp2, j, 8));
    const __m256i scale = _mm256_add_epi64 (entries, _mm256_slli_epi64 (_mm256_sub_epi64 (steps, j), 52 - F::tableBits));
    const __m256d r2 = _mm256_mul_pd (r, r);
    const __m256d high = _mm256_add_pd (_mm256_set1_pd (1.0 / 24.0), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 120.0)));
    const __m256d middle = _mm256_add_pd (_mm256_set1_pd (0.5), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 6.0)));
    const __m256d polynomial = _mm256_add_pd (_mm256_add_pd (_mm256_set1_pd (1.0), r),
                                              _mm256_mul_pd (r2, _mm256_add_pd (middle, _mm256_mul_pd (r2, high))));
    return _mm256_mul_pd (_mm256_castsi256_pd (scale), polynomial);
}

__attribute__ ((target ("avx2"))) inline __m256d fastLogQuad (__m256d x) noexcept
{
    namespace F = fastmath;
    const __m256i bits = _mm256_castpd_si256 (x);
    const __m256i exponentBits = _mm256_or_si256 (_mm256_srli_epi64 (bits, 52), _mm256_set1_epi64x (0x4330000000000000ll));
    const __m256d k = _mm256_sub_pd (_mm256_castsi256_pd (exponentBits), _mm256_set1_pd (F::twoPow52 + 1023.0));
    const __m256i j = _mm256_and_si256 (_mm256_srli_epi64 (bits, 52 - F::tableBits), _mm256_set1_epi64x (F::tableSize - 1));
    const __m256i mantissa = _mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi64x (0x000fffffffffffffll)),
                                              _mm256_set1_epi64x (0x3ff0000000000000ll));
    const __m256d inverse = tableLookupQuad (F::tables.inverseCentre, j);
    const __m256d logCentre = tableLookupQuad (F::tables.logCentre, j);
    const __m256d r = _mm256_sub_pd (_mm256_mul_pd (_mm256_castsi256_pd (mantissa), inverse), _mm256_set1_pd (1.0));
    const __m256d r2 = _mm256_mul_pd (r, r);
    const __m256d high = _mm256_add_pd (_mm256_add_pd (_mm256_set1_pd (-0.25), _mm256_mul_pd (r, _mm256_set1_pd (0.2))),
                                        _mm256_mul_pd (r2, _mm256_set1_pd (-1.0 / 6.0)));
    const __m256d low = _mm256_add_pd (_mm256_set1_pd (-0.5), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 3.0)));
    const __m256d log1p = _mm256_add_pd (r, _mm256_mul_pd (r2, _mm256_add_pd (low, _mm256_mul_pd (r2, high))));
    return _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (k, _mm256_set1_pd (F::ln2Hi)), logCentre),
                          _mm256_add_pd (log1p, _mm256_mul_pd (k, _mm256_set1_pd (F::ln2Lo))));
}
#endif
