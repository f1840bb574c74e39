#pragma once

// Suffix maxima for KV-D1's lookahead window.

#include <algorithm>

// The suffix maxima of v[0..count): v[k] becomes the largest of v[k..count - 1]. Four runs of
// the array go on side by side, each with its own chain of dependent maxima, and then each
// run takes the largest value of the runs after it. The values are never NaN, so the maxima
// are exact and come out the same in any order. Out of line: inline, its set-up would be
// hoisted in front of the loop that calls it once a window, and run on every call of that.
inline __attribute__ ((noinline)) void suffixMaxima (double* v, int count) noexcept
{
    const int q = count / 4;
    if (q < 2)
    {
        for (int k = count - 2; k >= 0; --k)
            v[k] = std::max (v[k], v[k + 1]);
        return;
    }
    // Runs [0, b1), [b1, b2), [b2, b3), [b3, count): the first takes the remainder.
    const int b1 = count - 3 * q, b2 = b1 + q, b3 = b2 + q;
    double m0 = v[b1 - 1], m1 = v[b2 - 1], m2 = v[b3 - 1], m3 = v[count - 1];
    for (int k = q - 2; k >= 0; --k)
    {
        m0 = std::max (v[b1 - q + k], m0);
        v[b1 - q + k] = m0;
        m1 = std::max (v[b1 + k], m1);
        v[b1 + k] = m1;
        m2 = std::max (v[b2 + k], m2);
        v[b2 + k] = m2;
        m3 = std::max (v[b3 + k], m3);
        v[b3 + k] = m3;
    }
    for (int k = b1 - q - 1; k >= 0; --k)
    {
        m0 = std::max (v[k], m0);
        v[k] = m0;
    }
    const double after2 = m3, after1 = std::max (m2, after2), after0 = std::max (m1, after1);
    for (int k = b2; k < b3; ++k)
        v[k] = std::max (v[k], after2);
    for (int k = b1; k < b2; ++k)
        v[k] = std::max (v[k], after1);
    for (int k = 0; k < b1; ++k)
        v[k] = std::max (v[k], after0);
}
