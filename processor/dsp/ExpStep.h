#pragma once

// 1 - e^-x, the step of a one-pole follower, for per-sample paths that work it out each sample
// from a changing time constant. For the small x of such steps a short series gives it with
// fewer operations than an exponential, and without the cancellation of 1 - exp(-x).

#include "FastExpLog.h"

// 1 - e^-x for x >= 0 (or slightly below). Below 1/16 the series to x^9 (the first term left out
// is below 1e-17 of the result); beyond, through fastExp.
inline double oneMinusExpNegative (double x) noexcept
{
    if (x < 0.0625)
    {
        const double tail = 1.0 / 120.0 + x * (-1.0 / 720.0 + x * (1.0 / 5040.0 + x * (-1.0 / 40320.0 + x * (1.0 / 362880.0))));
        return x * (1.0 + x * (-0.5 + x * (1.0 / 6.0 + x * (-1.0 / 24.0 + x * tail))));
    }
    return 1.0 - fastExp (-x);
}
