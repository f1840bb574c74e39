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
