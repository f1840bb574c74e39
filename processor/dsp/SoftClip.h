#pragma once

// Rational soft clipper close to tanh: x·(x² + 27)/(9x² + 27), reaching ±1 at ±3 and flat
// beyond. Inline because it sits in per-sample inner loops.

// One value in, one out, in -1..1 for finite input.
inline double softClip (double x) noexcept
{
    if (x < -3.0)
        return -1.0;
    if (x > 3.0)
        return 1.0;
    const double x2 = x * x;
    return x * (x2 + 27.0) / (9.0 * x2 + 27.0);
}
