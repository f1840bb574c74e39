#pragma once

// oneMinusExpNegative of two values at once, for per-sample paths that work out steps of
// several samples ahead of their loop: each lane takes the operations of the scalar form, so
// each lane's value equals it to the bit.

#include "DoublePair.h"
#include "ExpStep.h"

#if defined(__SSE2__)
inline DoublePair oneMinusExpNegative (DoublePair x) noexcept
{
    const DoublePair x2 = x * x;
    const DoublePair x4 = x2 * x2;
    const DoublePair p01 = DoublePair (1.0) - DoublePair (0.5) * x;
    const DoublePair p23 = DoublePair (1.0 / 6.0) - x * DoublePair (1.0 / 24.0);
    const DoublePair p45 = DoublePair (1.0 / 120.0) - x * DoublePair (1.0 / 720.0);
    const DoublePair p67 = DoublePair (1.0 / 5040.0) - x * DoublePair (1.0 / 40320.0);
    const DoublePair p03 = p01 + x2 * p23;
    const DoublePair p47 = p45 + x2 * p67;
    const DoublePair series = x * ((p03 + x4 * p47) + (x4 * x4) * DoublePair (1.0 / 362880.0));
    // Lanes at or beyond 1/16 take the exponential (rare for the steps of smoothing loops).
    const __m128d small = _mm_cmplt_pd (x.v, _mm_set1_pd (0.0625));
    if (_mm_movemask_pd (small) == 3)
        return series;
    const DoublePair large = DoublePair (1.0) - fastExp (-x);
    return DoublePair (_mm_or_pd (_mm_and_pd (small, series.v), _mm_andnot_pd (small, large.v)));
}
#endif
