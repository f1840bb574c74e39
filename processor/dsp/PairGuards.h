#pragma once

// Guards on both lanes of a DoublePair, for per-sample paths whose rare cases (a value that is
// not finite, a value beyond a limiter's knee) are handled one lane at a time.

#include "DoublePair.h"

#include <limits>

// Each lane's value, or 0 where it is not finite (as brovane::finiteOrZero).
inline DoublePair pairFiniteOrZero (DoublePair x) noexcept
{
    return DoublePair (_mm_and_pd (_mm_cmple_pd (pairAbs (x).v, _mm_set1_pd (std::numeric_limits<double>::max())), x.v));
}

// shape applied to each lane when either lane's magnitude is beyond limit, else x unchanged;
// for a shape that leaves every value within limit as it is.
template <typename Shape>
inline DoublePair pairShapedBeyond (DoublePair x, double limit, Shape shape) noexcept
{
    if (_mm_movemask_pd (_mm_cmpgt_pd (pairAbs (x).v, _mm_set1_pd (limit))) == 0)
        return x;
    double lanes[2];
    x.store (lanes);
    return DoublePair (_mm_set_pd (shape (lanes[1]), shape (lanes[0])));
}
