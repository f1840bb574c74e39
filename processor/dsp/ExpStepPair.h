#pragma once

// oneMinusExpNegative of two or four values at once (DoublePair, DoubleQuad), for per-sample
// paths that work out steps of several samples ahead of their loop: each lane takes the
// operations of the scalar form, so each lane's value equals it to the bit.

#include "DoublePair.h"
#include "ExpStep.h"

template <typename V>
KV5R_LANE_INLINE V oneMinusExpNegative (V x) noexcept
{
    const V x2 = x * x;
    const V x4 = x2 * x2;
    const V p01 = V (1.0) - V (0.5) * x;
    const V p23 = V (1.0 / 6.0) - x * V (1.0 / 24.0);
    const V p45 = V (1.0 / 120.0) - x * V (1.0 / 720.0);
    const V p67 = V (1.0 / 5040.0) - x * V (1.0 / 40320.0);
    const V p03 = p01 + x2 * p23;
    const V p47 = p45 + x2 * p67;
    const V series = x * ((p03 + x4 * p47) + (x4 * x4) * V (1.0 / 362880.0));
    // Lanes at or beyond 1/16 take the exponential (rare for the steps of smoothing loops).
    const auto small = laneLess (x, V (0.0625));
    if (small.all())
        return series;
    const V large = V (1.0) - fastExp (-x);
    return laneSelect (small, series, large);
}
