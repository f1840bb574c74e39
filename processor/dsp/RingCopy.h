#pragma once

// Block copies into and out of a ring buffer of floats: at most two contiguous stretches each,
// up to the ring's end and then from its start. n must not exceed the ring's size.

#include <algorithm>
#include <emmintrin.h>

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

// Delays n samples in place by d samples (d >= 1) through a ring: each sample is written at
// position at + i and replaced by the entry d positions before that, the same values a block
// write followed by a block read d back gives. Both stretches must lie inside the ring without
// wrapping (at >= d, at + n at most its size). Four samples at a time, then two and one: every
// entry a group reads was written by an earlier sample, in this group or before it, or was
// there before the call. With finiteOnly, a sample that is not finite (exponent field all ones)
// goes into the ring as 0.
template <bool finiteOnly = false>
inline void delayInPlace (float* ring, int at, int d, float* data, int n) noexcept
{
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    const auto clean = [exponent] (__m128 x) {
        if constexpr (finiteOnly)
        {
            const __m128i bad = _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (x), exponent), exponent);
            return _mm_andnot_ps (_mm_castsi128_ps (bad), x);
        }
        else
            return x;
    };
    float* const in = ring + at;
    const float* const out = ring + at - d;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        _mm_storeu_ps (in + i, clean (_mm_loadu_ps (data + i)));
        _mm_storeu_ps (data + i, _mm_loadu_ps (out + i));
    }
    if (i + 2 <= n)
    {
        const __m128 x = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (data + i)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (in + i), _mm_castps_si128 (clean (x)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (data + i), _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (out + i)));
        i += 2;
    }
    if (i < n)
    {
        _mm_store_ss (in + i, clean (_mm_load_ss (data + i)));
        _mm_store_ss (data + i, _mm_load_ss (out + i));
    }
}

// delayInPlace on two channels at once, each through its own ring at the same position.
inline void delayInPlace (float* ringLeft, float* ringRight, int at, int d, float* left, float* right, int n) noexcept
{
    float* const inLeft = ringLeft + at;
    float* const inRight = ringRight + at;
    const float* const outLeft = ringLeft + at - d;
    const float* const outRight = ringRight + at - d;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        _mm_storeu_ps (inLeft + i, _mm_loadu_ps (left + i));
        _mm_storeu_ps (inRight + i, _mm_loadu_ps (right + i));
        _mm_storeu_ps (left + i, _mm_loadu_ps (outLeft + i));
        _mm_storeu_ps (right + i, _mm_loadu_ps (outRight + i));
    }
    for (; i < n; ++i)
    {
        inLeft[i] = left[i];
        inRight[i] = right[i];
        left[i] = outLeft[i];
        right[i] = outRight[i];
    }
}
} // namespace ringcopy
