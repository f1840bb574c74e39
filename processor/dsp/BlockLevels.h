#pragma once

// Level scans over blocks of float samples, four at a time with SSE2 (part of every x86-64
// target). They expect finite samples, as the audio path holds them once its input is
// cleaned: for those, the maximum of magnitudes does not depend on the order it is taken in,
// so the results equal a plain loop over std::max and std::abs to the bit.

#include "processor/dsp/SimdEncoding.h"

#if ! defined(KV5R_SIMD)
#include "processor/dsp/BlockLevelsScalar.h"
#else

#include <emmintrin.h>
#if defined(KV5R_SIMD)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>

namespace blocklevels
{
inline __m128 magnitudes (__m128 x) noexcept
{
    return _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
}

inline float horizontalMax (__m128 v) noexcept
{
    v = _mm_max_ps (v, _mm_movehl_ps (v, v));
    v = _mm_max_ps (v, _mm_shuffle_ps (v, v, 1));
    return _mm_cvtss_f32 (v);
}

// The largest magnitude of n samples, 0 for none.
inline float peakMagnitude (const float* data, int n) noexcept
{
    __m128 peak = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        peak = _mm_max_ps (peak, magnitudes (_mm_loadu_ps (data + i)));
    float p = horizontalMax (peak);
    for (; i < n; ++i)
        p = std::max (p, std::abs (data[i]));
    return p;
}

// The largest magnitude of n samples of two channels, 0 for none.
inline float peakMagnitude (const float* left, const float* right, int n) noexcept
{
    __m128 peak = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        peak = _mm_max_ps (peak, _mm_max_ps (magnitudes (_mm_loadu_ps (left + i)), magnitudes (_mm_loadu_ps (right + i))));
    float p = horizontalMax (peak);
    for (; i < n; ++i)
        p = std::max (p, std::max (std::abs (left[i]), std::abs (right[i])));
    return p;
}

// The largest of n values, or start if that is larger (the values must not be NaN).
inline float largest (const float* data, int n, float start) noexcept
{
    __m128 top = _mm_set1_ps (start);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        top = _mm_max_ps (top, _mm_loadu_ps (data + i));
    float p = horizontalMax (top);
    for (; i < n; ++i)
        p = std::max (p, data[i]);
    return p;
}

// One pass over n stereo samples: the sum of (l * l + r * r) * 0.5 in double, added in sample
// order (the terms are formed two at a time, the sum stays one running double as a plain loop
// has it), and the largest magnitude of either channel.
struct StereoLevels
{
    double sumOfMeanSquares = 0.0;
    double peak = 0.0;
};

inline StereoLevels stereoLevels (const float* left, const float* right, int n) noexcept
{
    const __m128d half = _mm_set1_pd (0.5), sign = _mm_set1_pd (-0.0);
    __m128d peak = _mm_setzero_pd();
    double sum = 0.0;
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const __m128d l = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (left + i))));
        const __m128d r = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (right + i))));
        const __m128d terms = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l, l), _mm_mul_pd (r, r)), half);
        sum += _mm_cvtsd_f64 (terms);
        sum += _mm_cvtsd_f64 (_mm_unpackhi_pd (terms, terms));
        peak = _mm_max_pd (peak, _mm_max_pd (_mm_andnot_pd (sign, l), _mm_andnot_pd (sign, r)));
    }
    double top = std::max (_mm_cvtsd_f64 (peak), _mm_cvtsd_f64 (_mm_unpackhi_pd (peak, peak)));
    for (; i < n; ++i)
    {
        const double l = (double) left[i], r = (double) right[i];
        sum += (l * l + r * r) * 0.5;
        top = std::max (top, std::max (std::abs (l), std::abs (r)));
    }
    return { sum, top };
}

// Copies n samples, each one whose magnitude is not at most bound (beyond it, or not finite) as 0.
inline void copyWithin (const float* from, float* to, int n, float bound) noexcept
{
    const __m128 limit = _mm_set1_ps (bound);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (from + i);
        _mm_storeu_ps (to + i, _mm_and_ps (_mm_cmple_ps (magnitudes (x), limit), x));
    }
    for (; i < n; ++i)
        to[i] = std::abs (from[i]) <= bound ? from[i] : 0.0f;
}

// One pass over a block of two channels in place: every sample whose magnitude is not at most
// bound (beyond it, or not finite) set to 0, and the levels of the cleaned samples as
// stereoLevels gives them. Four samples a time: the peak is taken over floats (their magnitudes
// convert to double exactly and in order), the terms are added to the one running double in
// sample order.
inline StereoLevels boundedStereoLevels (float* left, float* right, int n, float bound) noexcept
{
    const __m128 limit = _mm_set1_ps (bound);
    const __m128d half = _mm_set1_pd (0.5);
    const auto clean = [limit] (__m128 x) { return _mm_and_ps (_mm_cmple_ps (magnitudes (x), limit), x); };
    const auto terms = [half] (__m128d l, __m128d r) {
        return _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l, l), _mm_mul_pd (r, r)), half);
    };
    __m128 peak = _mm_setzero_ps();
    double sum = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = clean (_mm_loadu_ps (left + i)), r = clean (_mm_loadu_ps (right + i));
        _mm_storeu_ps (left + i, l);
        _mm_storeu_ps (right + i, r);
        peak = _mm_max_ps (peak, _mm_max_ps (magnitudes (l), magnitudes (r)));
        const __m128d low = terms (_mm_cvtps_pd (l), _mm_cvtps_pd (r));
        const __m128d high = terms (_mm_cvtps_pd (_mm_movehl_ps (l, l)), _mm_cvtps_pd (_mm_movehl_ps (r, r)));
        sum += _mm_cvtsd_f64 (low);
        sum += _mm_cvtsd_f64 (_mm_unpackhi_pd (low, low));
        sum += _mm_cvtsd_f64 (high);
        sum += _mm_cvtsd_f64 (_mm_unpackhi_pd (high, high));
    }
    double top = (double) horizontalMax (peak);
    for (; i < n; ++i)
    {
        left[i] = std::abs (left[i]) <= bound ? left[i] : 0.0f;
        right[i] = std::abs (right[i]) <= bound ? right[i] : 0.0f;
        const double l = (double) left[i], r = (double) right[i];
        sum += (l * l + r * r) * 0.5;
        top = std::max (top, std::max (std::abs (l), std::abs (r)));
    }
    return { sum, top };
}

// Copies n samples, each one that is not finite (exponent field all ones) as 0; from and to may
// be the same.
inline void copyFinite (const float* from, float* to, int n) noexcept
{
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (from + i);
        const __m128i bad = _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (x), exponent), exponent);
        _mm_storeu_ps (to + i, _mm_andnot_ps (_mm_castsi128_ps (bad), x));
    }
    for (; i < n; ++i)
        to[i] = std::isfinite (from[i]) ? from[i] : 0.0f;
}

// One pass over a block of two channels in place: every sample whose magnitude is not at most
// bound set to 0 (with the largest finite float as the bound: every sample that is not finite, as
// zeroNonFinite), pairs[i] = max (|left[i]|, |right[i]|) of the cleaned samples and each channel's
// largest magnitude (as peakMagnitude).
struct ChannelPeaks
{
    float left = 0.0f, right = 0.0f;
};

constexpr float largestFinite = std::numeric_limits<float>::max();

// With terms, also terms[i] = (l * l + r * r) * 0.5 in double of the cleaned samples, as
// stereoLevels forms them (null: none).
inline ChannelPeaks cleanStereoWithTerms (float* left, float* right, float* pairs, double* terms, int n,
                                          float bound = largestFinite) noexcept
{
    const __m128 limit = _mm_set1_ps (bound);
    const __m128d half = _mm_set1_pd (0.5);
    // A magnitude that is not finite compares false, so it is cleaned whatever the bound.
    const auto clean = [limit] (__m128 x) { return _mm_and_ps (_mm_cmple_ps (magnitudes (x), limit), x); };
    const auto termsOf = [half] (__m128d l, __m128d r) {
        return _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l, l), _mm_mul_pd (r, r)), half);
    };
    __m128 peakLeft = _mm_setzero_ps(), peakRight = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = clean (_mm_loadu_ps (left + i)), r = clean (_mm_loadu_ps (right + i));
        _mm_storeu_ps (left + i, l);
        _mm_storeu_ps (right + i, r);
        const __m128 ml = magnitudes (l), mr = magnitudes (r);
        _mm_storeu_ps (pairs + i, _mm_max_ps (ml, mr));
        peakLeft = _mm_max_ps (peakLeft, ml);
        peakRight = _mm_max_ps (peakRight, mr);
        if (terms != nullptr)
        {
            _mm_storeu_pd (terms + i, termsOf (_mm_cvtps_pd (l), _mm_cvtps_pd (r)));
            _mm_storeu_pd (terms + i + 2, termsOf (_mm_cvtps_pd (_mm_movehl_ps (l, l)), _mm_cvtps_pd (_mm_movehl_ps (r, r))));
        }
    }
    ChannelPeaks peaks { horizontalMax (peakLeft), horizontalMax (peakRight) };
    for (; i < n; ++i)
    {
        left[i] = std::abs (left[i]) <= bound ? left[i] : 0.0f;
        right[i] = std::abs (right[i]) <= bound ? right[i] : 0.0f;
        pairs[i] = std::max (std::abs (left[i]), std::abs (right[i]));
        peaks.left = std::max (peaks.left, std::abs (left[i]));
        peaks.right = std::max (peaks.right, std::abs (right[i]));
        if (terms != nullptr)
        {
            const double l = (double) left[i], r = (double) right[i];
            terms[i] = (l * l + r * r) * 0.5;
        }
    }
    return peaks;
}

#if defined(KV5R_SIMD)
// The steps of cleanStereoWithTermsAvx2 on eight samples: x with every sample whose magnitude is
// not at most limit set to 0, and the terms of four samples of each channel.
__attribute__ ((target ("avx2"))) inline __m256 withinEight (__m256 x, __m256 limit) noexcept
{
    const __m256 magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x);
    return _mm256_and_ps (_mm256_cmp_ps (magnitude, limit, _CMP_LE_OQ), x);
}

__attribute__ ((target ("avx2"))) inline __m256d termsOfFour (__m128 l, __m128 r) noexcept
{
    const __m256d dl = _mm256_cvtps_pd (l), dr = _mm256_cvtps_pd (r);
    return _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (dl, dl), _mm256_mul_pd (dr, dr)), _mm256_set1_pd (0.5));
}

__attribute__ ((target ("avx2"))) inline float horizontalMax (__m256 v) noexcept
{
    return horizontalMax (_mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1)));
}

// cleanStereoWithTerms eight samples a step, for a processor with AVX2 (the caller checks): per
// sample the same operations, no fused multiply-add, so the same values; the peaks are maxima
// of finite magnitudes, which do not depend on the order they are taken in. The last n % 8
// samples go through cleanStereoWithTerms.
__attribute__ ((target ("avx2"))) inline ChannelPeaks cleanStereoWithTermsAvx2 (float* left, float* right, float* pairs,
                                                                                double* terms, int n, float bound = largestFinite) noexcept
{
    const __m256 sign = _mm256_set1_ps (-0.0f), limit = _mm256_set1_ps (bound);
    __m256 peakLeft = _mm256_setzero_ps(), peakRight = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 l = withinEight (_mm256_loadu_ps (left + i), limit), r = withinEight (_mm256_loadu_ps (right + i), limit);
        _mm256_storeu_ps (left + i, l);
        _mm256_storeu_ps (right + i, r);
        const __m256 ml = _mm256_andnot_ps (sign, l), mr = _mm256_andnot_ps (sign, r);
        _mm256_storeu_ps (pairs + i, _mm256_max_ps (ml, mr));
        peakLeft = _mm256_max_ps (peakLeft, ml);
        peakRight = _mm256_max_ps (peakRight, mr);
        if (terms != nullptr)
        {
            _mm256_storeu_pd (terms + i, termsOfFour (_mm256_castps256_ps128 (l), _mm256_castps256_ps128 (r)));
            _mm256_storeu_pd (terms + i + 4, termsOfFour (_mm256_extractf128_ps (l, 1), _mm256_extractf128_ps (r, 1)));
        }
    }
    const auto rest = cleanStereoWithTerms (left + i, right + i, pairs + i, terms != nullptr ? terms + i : nullptr, n - i, bound);
    return { std::max (horizontalMax (peakLeft), rest.left), std::max (horizontalMax (peakRight), rest.right) };
}
#endif

// cleanStereoWithTerms, eight samples a step where wide and the build has AVX2's form.
inline ChannelPeaks cleanStereoWithTermsIn (bool wide, float* left, float* right, float* pairs, double* terms, int n,
                                            float bound = largestFinite) noexcept
{
#if defined(KV5R_SIMD)
    if (wide)
        return cleanStereoWithTermsAvx2 (left, right, pairs, terms, n, bound);
#endif
    (void) wide;
    return cleanStereoWithTerms (left, right, pairs, terms, n, bound);
}

inline ChannelPeaks cleanStereo (float* left, float* right, float* pairs, int n) noexcept
{
    return cleanStereoWithTerms (left, right, pairs, nullptr, n);
}

// The largest magnitude of each of two channels over n samples, 0 for none (as peakMagnitude of
// each); their larger is peakMagnitude of both.
inline ChannelPeaks channelPeaks (const float* left, const float* right, int n) noexcept
{
    __m128 peakLeft = _mm_setzero_ps(), peakRight = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        peakLeft = _mm_max_ps (peakLeft, magnitudes (_mm_loadu_ps (left + i)));
        peakRight = _mm_max_ps (peakRight, magnitudes (_mm_loadu_ps (right + i)));
    }
    ChannelPeaks peaks { horizontalMax (peakLeft), horizontalMax (peakRight) };
    for (; i < n; ++i)
    {
        peaks.left = std::max (peaks.left, std::abs (left[i]));
        peaks.right = std::max (peaks.right, std::abs (right[i]));
    }
    return peaks;
}

// The levels stereoLevels gives, from the terms and pair magnitudes cleanStereoWithTerms stored
// for the same n samples: the terms added to one running double in sample order. One pass, four
// samples a step: the four terms go into the sum one after the other, as a plain loop adds them.
inline StereoLevels levelsFromTerms (const double* terms, const float* pairs, int n) noexcept
{
    __m128 top = _mm_setzero_ps();
    double sum = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        top = _mm_max_ps (top, _mm_loadu_ps (pairs + i));
        sum += terms[i];
        sum += terms[i + 1];
        sum += terms[i + 2];
        sum += terms[i + 3];
    }
    float peak = horizontalMax (top);
    for (; i < n; ++i)
    {
        sum += terms[i];
        peak = std::max (peak, pairs[i]);
    }
    return { sum, (double) peak };
}

// Sets every sample that is not finite to 0.
inline void zeroNonFinite (float* data, int n) noexcept
{
    copyFinite (data, data, n);
}
} // namespace blocklevels
#endif
