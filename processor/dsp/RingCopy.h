#pragma once

// Block copies into and out of a ring buffer of floats: at most two contiguous stretches each,
// up to the ring's end and then from its start. n must not exceed the ring's size.

#include "SimdEncoding.h"

#include <algorithm>
#include <cmath>
#if defined(KV5R_SIMD)
#include <emmintrin.h>
#include <immintrin.h>
#endif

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

#if defined(KV5R_SIMD)
// With clean, x with every sample that is not finite (exponent field all ones) as 0; else x.
template <bool clean>
inline __m128 finiteOrZero (__m128 x) noexcept
{
    if constexpr (clean)
    {
        const __m128i exponent = _mm_set1_epi32 (0x7f800000);
        const __m128i bad = _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (x), exponent), exponent);
        return _mm_andnot_ps (_mm_castsi128_ps (bad), x);
    }
    else
        return x;
}

// Delays n samples in place by d samples (d >= 1) through a ring: each sample is written at
// position at + i and replaced by the entry d positions before that, the same values a block
// write followed by a block read d back gives. Both stretches must lie inside the ring without
// wrapping (at >= d, at + n at most its size). Four samples at a time, then two and one: every
// entry a group reads was written by an earlier sample, in this group or before it, or was
// there before the call. With finiteOnly, a sample that is not finite (exponent field all ones)
// goes into the ring as 0. Channels: 1 or 2 (each through its own ring at the same position).
template <bool finiteOnly = false, int channels = 1>
inline void delayInPlace (float* const (&rings)[channels], int at, int d, float* const (&data)[channels], int n) noexcept
{
    const auto clean = [] (__m128 x) { return finiteOrZero<finiteOnly> (x); };
    const auto load2 = [] (const float* p) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); };
    const auto store2 = [] (float* p, __m128 x) { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (x)); };
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int c = 0; c < channels; ++c)
        {
            _mm_storeu_ps (rings[c] + at + i, clean (_mm_loadu_ps (data[c] + i)));
            _mm_storeu_ps (data[c] + i, _mm_loadu_ps (rings[c] + at - d + i));
        }
    if (i + 2 <= n)
    {
        for (int c = 0; c < channels; ++c)
        {
            store2 (rings[c] + at + i, clean (load2 (data[c] + i)));
            store2 (data[c] + i, load2 (rings[c] + at - d + i));
        }
        i += 2;
    }
    if (i < n)
        for (int c = 0; c < channels; ++c)
        {
            _mm_store_ss (rings[c] + at + i, clean (_mm_load_ss (data[c] + i)));
            _mm_store_ss (data[c] + i, _mm_load_ss (rings[c] + at - d + i));
        }
}

#else
// The scalar build's forms of the two below: sample by sample, the same values (each sample is
// written before the entry d back is read, as a group of four writes before it reads).
template <bool clean>
inline float finiteOrZero (float x) noexcept
{
    if constexpr (clean)
        return std::isfinite (x) ? x : 0.0f;
    else
        return x;
}

template <bool finiteOnly = false, int channels = 1>
inline void delayInPlace (float* const (&rings)[channels], int at, int d, float* const (&data)[channels], int n) noexcept
{
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
        {
            rings[c][at + i] = finiteOrZero<finiteOnly> (data[c][i]);
            data[c][i] = rings[c][at - d + i];
        }
}
#endif

// The stretches of n samples through two rings of power-of-two sizes in a row (ring a written at
// atA and read dA back, then ring b written at atB and read dB back) where none of the four
// positions wraps: run (writeA, readA, writeB, readB, samples, length) for each, in order.
template <typename Run>
inline void forEachUnwrappedStretch (float* a, int sizeA, int atA, int dA, float* b, int sizeB, int atB, int dB, float* data, int n,
                                     Run&& run) noexcept
{
    const int maskA = sizeA - 1, maskB = sizeB - 1;
    for (int i = 0; i < n;)
    {
        const int readA = (atA - dA) & maskA, readB = (atB - dB) & maskB;
        const int length = std::min (std::min (std::min (n - i, sizeA - atA), std::min (sizeA - readA, sizeB - atB)), sizeB - readB);
        run (a + atA, a + readA, b + atB, b + readB, data + i, length);
        atA = (atA + length) & maskA;
        atB = (atB + length) & maskB;
        i += length;
    }
}

// One stretch of delayTwiceInPlace from sample j on, four samples at a time and then one.
template <bool finiteSecond>
inline void delayTwiceStretch (float* writeA, const float* readA, float* writeB, const float* readB, float* x, int j, int length) noexcept
{
#if defined(KV5R_SIMD)
    const auto clean = [] (__m128 v) { return finiteOrZero<finiteSecond> (v); };
    for (; j + 4 <= length; j += 4)
    {
        _mm_storeu_ps (writeA + j, _mm_loadu_ps (x + j));
        _mm_storeu_ps (writeB + j, clean (_mm_loadu_ps (readA + j)));
        _mm_storeu_ps (x + j, _mm_loadu_ps (readB + j));
    }
    for (; j < length; ++j)
    {
        _mm_store_ss (writeA + j, _mm_load_ss (x + j));
        _mm_store_ss (writeB + j, clean (_mm_load_ss (readA + j)));
        _mm_store_ss (x + j, _mm_load_ss (readB + j));
    }
#else
    for (; j < length; ++j)
    {
        writeA[j] = x[j];
        writeB[j] = finiteOrZero<finiteSecond> (readA[j]);
        x[j] = readB[j];
    }
#endif
}

// Two delays in a row over n samples of one channel in place, each through its own ring of a
// power-of-two size: first ring a (written at atA, read dA back), then ring b (written at atB,
// read dB back), the same values as a's delay over the whole block followed by b's. With
// finiteSecond, a sample that is not finite goes into b as 0. Positions wrap freely; the block is
// taken in stretches where none of the four positions wraps, four samples at a time: a group
// writes before it reads, so a read of a group's own writes (a delay below 4) sees them, as one
// sample at a time would. That needs 1 <= dA <= sizeA - 4 and 1 <= dB <= sizeB - 4 (a delay
// closer to the size would read a group's later writes in its earlier samples).
template <bool finiteSecond>
inline void delayTwiceInPlace (float* a, int sizeA, int atA, int dA, float* b, int sizeB, int atB, int dB, float* data, int n) noexcept
{
    forEachUnwrappedStretch (a, sizeA, atA, dA, b, sizeB, atB, dB, data, n,
                             [] (float* writeA, const float* readA, float* writeB, const float* readB, float* x, int length) {
                                 delayTwiceStretch<finiteSecond> (writeA, readA, writeB, readB, x, 0, length);
                             });
}

#if defined(KV5R_SIMD)
// delayTwiceInPlace eight samples at a time first, for a processor with AVX2 (the caller checks):
// the same values. It needs 1 <= dA <= sizeA - 8 and 1 <= dB <= sizeB - 8.
template <bool finiteSecond>
struct DelayTwiceStretchAvx2
{
    __attribute__ ((target ("avx2"))) void operator() (float* writeA, const float* readA, float* writeB, const float* readB, float* x,
                                                       int length) const noexcept
    {
        const __m256i exponent = _mm256_set1_epi32 (0x7f800000);
        int j = 0;
        for (; j + 8 <= length; j += 8)
        {
            _mm256_storeu_ps (writeA + j, _mm256_loadu_ps (x + j));
            __m256 y = _mm256_loadu_ps (readA + j);
            if constexpr (finiteSecond)
            {
                const __m256i bad = _mm256_cmpeq_epi32 (_mm256_and_si256 (_mm256_castps_si256 (y), exponent), exponent);
                y = _mm256_andnot_ps (_mm256_castsi256_ps (bad), y);
            }
            _mm256_storeu_ps (writeB + j, y);
            _mm256_storeu_ps (x + j, _mm256_loadu_ps (readB + j));
        }
        delayTwiceStretch<finiteSecond> (writeA, readA, writeB, readB, x, j, length);
    }
};

template <bool finiteSecond>
inline void delayTwiceInPlaceAvx2 (float* a, int sizeA, int atA, int dA, float* b, int sizeB, int atB, int dB, float* data, int n) noexcept
{
    forEachUnwrappedStretch (a, sizeA, atA, dA, b, sizeB, atB, dB, data, n, DelayTwiceStretchAvx2<finiteSecond> {});
}
#endif

// One channel.
template <bool finiteOnly = false>
inline void delayInPlace (float* ring, int at, int d, float* data, int n) noexcept
{
    float* const rings[1] = { ring };
    float* const samples[1] = { data };
    delayInPlace<finiteOnly, 1> (rings, at, d, samples, n);
}

// Two channels.
template <bool finiteOnly = false>
inline void delayInPlace (float* ringLeft, float* ringRight, int at, int d, float* left, float* right, int n) noexcept
{
    float* const rings[2] = { ringLeft, ringRight };
    float* const samples[2] = { left, right };
    delayInPlace<finiteOnly, 2> (rings, at, d, samples, n);
}
} // namespace ringcopy
