#pragma once

// Block copies into and out of a ring buffer of floats: at most two contiguous stretches each,
// up to the ring's end and then from its start. n must not exceed the ring's size.

#include <algorithm>

namespace ringcopy
{
// Writes n samples at position at of a ring of size entries; returns the position after them.
inline int write (float* ring, int size, int at, const float* from, int n) noexcept
{
    const int first = std::min (n, size - at);
    std::copy (from, from + first, ring + at);
    std::copy (from + first, from + n, ring);
    // at + n stays below twice the size: one subtraction wraps it, without a division.
    const int next = at + n;
    return next >= size ? next - size : next;
}

// Reads n samples from position at of a ring of size entries.
inline void read (const float* ring, int size, int at, float* to, int n) noexcept
{
    const int first = std::min (n, size - at);
    std::copy (ring + at, ring + at + first, to);
    std::copy (ring, ring + (n - first), to + first);
}
} // namespace ringcopy
