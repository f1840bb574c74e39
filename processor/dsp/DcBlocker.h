#pragma once

// First-order DC blocker z = x - x[n-1] + c·z[n-1] for one channel; c (just below 1) is the
// owner's, from its corner and rate.
struct DcBlocker
{
    double in = 0.0;
    double out = 0.0;

    void reset() noexcept { in = out = 0.0; }

    double process (double x, double coefficient) noexcept
    {
        const double z = x - in + coefficient * out;
        in = x;
        out = z;
        return z;
    }
};
