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
        // x·(1 - x/2! + x²/3! - ... + x^8/9!), its terms paired so the chain of dependent
        // operations stays short (these steps often sit in a feedback loop).
        const double x2 = x * x;
        const double x4 = x2 * x2;
        const double p01 = 1.0 - 0.5 * x;
        const double p23 = 1.0 / 6.0 - x * (1.0 / 24.0);
        const double p45 = 1.0 / 120.0 - x * (1.0 / 720.0);
        const double p67 = 1.0 / 5040.0 - x * (1.0 / 40320.0);
        const double p03 = p01 + x2 * p23;
        const double p47 = p45 + x2 * p67;
        return x * ((p03 + x4 * p47) + (x4 * x4) * (1.0 / 362880.0));
    }
    return 1.0 - fastExp (-x);
}
