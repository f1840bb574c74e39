#pragma once

// Guards on both lanes of a DoublePair, for per-sample paths whose rare cases (a value beyond a
// limiter's knee) are handled one lane at a time.

#include "DoublePair.h"

// shape applied to each lane when either lane's magnitude is beyond limit, else x unchanged;
// for a shape that leaves every value within limit as it is.
template <typename Shape>
inline DoublePair laneShapedBeyond (DoublePair x, double limit, Shape shape) noexcept
{
    if (laneGreater (laneAbs (x), DoublePair (limit)).bits() == 0)
        return x;
    return DoublePair::lanes (shape (x.low()), shape (x.high()));
}
