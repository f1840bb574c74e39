#pragma once

// Rational soft clipper close to tanh: x·(x² + 27)/(9x² + 27), reaching ±1 at ±3 and flat
// beyond. Inline because it sits in per-sample inner loops.

#include "SimdEncoding.h"

#if defined(KV5R_SIMD)
#include <emmintrin.h>
#endif

// One value in, one out, in -1..1 for finite input. Branch-free: beyond ±3 the clamped argument
// gives exactly ±1 (3·36 / 108), the same value the curve is flat at.
inline double softClip (double x) noexcept
{
#if defined(KV5R_SIMD)
    // maxsd/minsd return their second operand when one is NaN, so NaN passes through as before.
    const double c = _mm_cvtsd_f64 (_mm_min_sd (_mm_set_sd (3.0), _mm_max_sd (_mm_set_sd (-3.0), _mm_set_sd (x))));
#else
    const double c = x < -3.0 ? -3.0 : (x > 3.0 ? 3.0 : x);
#endif
    const double x2 = c * c;
    return c * (x2 + 27.0) / (9.0 * x2 + 27.0);
}

// Keeps a value unchanged up to ±2 and continues it beyond with 2 + softClip(|y| - 2): matched in
// value and slope at 2, rising monotonically to 3 at |y| = 5 and staying there. The gain stages
// that limit at 2 use it so their curves have no step.
inline double softClipBeyondTwo (double y) noexcept
{
    if (! (y > 2.0 || y < -2.0))
        return y;
    const double magnitude = 2.0 + softClip ((y < 0.0 ? -y : y) - 2.0);
    return y < 0.0 ? -magnitude : magnitude;
}
