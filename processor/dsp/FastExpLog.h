#pragma once

// exp and log written out inline, for the per-sample paths that need one or two of them each
// sample. The library calls cannot be inlined or run two channels at once; these can, and each
// has a DoublePair form that works on the left and right channel together (DoubleQuad.h has the
// four-lane forms).
//
// Accuracy: exp within a few units in the last place of std::exp (relative error below 1e-15);
// log within 1e-15 of std::log in absolute terms (what decibels need; close to x = 1 its
// relative error is larger). Neither checks its argument: exp takes finite x and clamps it to
// -708..709 (so it never overflows and bottoms out at about 3.3e-308); log takes a positive,
// finite, normal x. NaN, zero, negative and denormal arguments give meaningless values.

#include "DoublePair.h"

#include <cstdint>
#include <cstring>

namespace fastmath
{
constexpr double ln2Hi = 6.93147180369123816490e-01; // ln 2 with its low 21 bits clear
constexpr double ln2Lo = 1.90821492927058770002e-10; // ln 2 - ln2Hi
constexpr double ln10 = 2.30258509299404568402;
constexpr double roundingMagic = 6755399441055744.0; // 1.5·2^52: adding it rounds to an integer
constexpr std::uint64_t roundingMagicBits = 0x4338000000000000ull;
constexpr double twoPow52 = 4503599627370496.0;
constexpr double expLowest = -708.0;
constexpr double expHighest = 709.0;

// Both functions split their argument with a table of 128 entries, so a short polynomial
// finishes the job and the chain of dependent operations stays short.
constexpr int tableBits = 7;
constexpr int tableSize = 1 << tableBits;
constexpr double stepsPerLn2 = tableSize / 0.693147180559945309417;
constexpr double ln2StepHi = ln2Hi / tableSize; // exact multiples for |k| below 2^21
constexpr double ln2StepLo = ln2Lo / tableSize;

struct Tables
{
    double exp2[tableSize] {};          // 2^(j/128)
    double inverseCentre[tableSize] {}; // 1 / (1 + (j + 0.5)/128), rounded
    double logCentre[tableSize] {};     // -log(inverseCentre[j])
};

// The tables are worked out by the compiler, in long double, from series.
constexpr long double seriesExp (long double x)
{
    long double term = 1.0L, sum = 1.0L;
    for (int n = 1; n < 40; ++n)
    {
        term *= x / n;
        sum += term;
    }
    return sum;
}

constexpr long double seriesLog (long double y) // y in 0.5..1
{
    const long double s = (y - 1.0L) / (y + 1.0L);
    const long double s2 = s * s;
    long double power = s, sum = 0.0L;
    for (int n = 0; n < 40; ++n)
    {
        sum += power / (2 * n + 1);
        power *= s2;
    }
    return 2.0L * sum;
}

constexpr Tables makeTables()
{
    Tables t;
    for (int j = 0; j < tableSize; ++j)
    {
        t.exp2[j] = (double) seriesExp ((long double) j / tableSize * 0.693147180559945309417232121458L);
        t.inverseCentre[j] = 1.0 / (1.0 + (j + 0.5) / tableSize);
        t.logCentre[j] = (double) -seriesLog ((long double) t.inverseCentre[j]);
    }
    return t;
}

inline constexpr Tables tables = makeTables();

using lanebits::bitsOf;
using lanebits::fromBits;

// e^r - 1 + 1 for |r| <= ln2/256 (the remainder is below 1e-18).
template <typename V>
KV5R_LANE_INLINE V expPolynomial (V r) noexcept
{
    const V r2 = r * r;
    const V high = V (1.0 / 24.0) + r * V (1.0 / 120.0);
    const V middle = V (0.5) + r * V (1.0 / 6.0);
    return (V (1.0) + r) + r2 * (middle + r2 * high);
}

// log(1 + r) for |r| <= 1/256 (the remainder is below 1e-17).
template <typename V>
KV5R_LANE_INLINE V log1pPolynomial (V r) noexcept
{
    const V r2 = r * r;
    const V high = (V (-0.25) + r * V (0.2)) + r2 * V (-1.0 / 6.0);
    const V low = V (-0.5) + r * V (1.0 / 3.0);
    return r + r2 * (low + r2 * high);
}
} // namespace fastmath

inline double fastExp (double x) noexcept
{
    using namespace fastmath;
#if defined(KV5R_SIMD)
    // x < lo ? lo : (x > hi ? hi : x) as maxsd and minsd, without compares and branches.
    x = _mm_cvtsd_f64 (_mm_min_sd (_mm_set_sd (expHighest), _mm_max_sd (_mm_set_sd (expLowest), _mm_set_sd (x))));
#else
    x = x < expLowest ? expLowest : (x > expHighest ? expHighest : x);
#endif
    // x = (n/128)·ln 2 + r: 2^(n/128) from the table and the exponent, e^r from the polynomial.
    const double t = x * stepsPerLn2 + roundingMagic;
    const double n = t - roundingMagic;
    const double r = (x - n * ln2StepHi) - n * ln2StepLo;
    const std::uint64_t steps = bitsOf (t) - roundingMagicBits;
    const std::uint64_t j = steps & (tableSize - 1);
    const double scale = fromBits (bitsOf (tables.exp2[j]) + ((steps - j) << (52 - tableBits)));
    return scale * expPolynomial (r);
}

inline double fastLog (double x) noexcept
{
    using namespace fastmath;
    // x = 2^k·m with m in 1..2; m = c·(1 + r) with c the centre of m's table interval.
    const std::uint64_t bits = bitsOf (x);
    const double k = fromBits (0x4330000000000000ull | (bits >> 52)) - (twoPow52 + 1023.0);
    const std::uint64_t j = (bits >> (52 - tableBits)) & (tableSize - 1);
    const double m = fromBits ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const double r = m * tables.inverseCentre[j] - 1.0;
    return (k * ln2Hi + tables.logCentre[j]) + (log1pPolynomial (r) + k * ln2Lo);
}

#if defined(KV5R_SIMD)
inline DoublePair fastExp (DoublePair x) noexcept
{
    using namespace fastmath;
    x = laneClamp (x, expLowest, expHighest);
    const DoublePair t = x * DoublePair (stepsPerLn2) + DoublePair (roundingMagic);
    const DoublePair n = t - DoublePair (roundingMagic);
    const DoublePair r = (x - n * DoublePair (ln2StepHi)) - n * DoublePair (ln2StepLo);
    const __m128i steps = _mm_sub_epi64 (_mm_castpd_si128 (t.v), _mm_set1_epi64x ((long long) roundingMagicBits));
    const __m128i j = _mm_and_si128 (steps, _mm_set1_epi64x (tableSize - 1));
    const int j0 = _mm_cvtsi128_si32 (j);
    const int j1 = _mm_cvtsi128_si32 (_mm_srli_si128 (j, 8));
    const __m128i entries = _mm_castpd_si128 (_mm_set_pd (tables.exp2[j1], tables.exp2[j0]));
    const __m128i scale = _mm_add_epi64 (entries, _mm_slli_epi64 (_mm_sub_epi64 (steps, j), 52 - tableBits));
    return DoublePair (_mm_castsi128_pd (scale)) * expPolynomial (r);
}

inline DoublePair fastLog (DoublePair x) noexcept
{
    using namespace fastmath;
    const __m128i bits = _mm_castpd_si128 (x.v);
    const __m128i exponentBits = _mm_or_si128 (_mm_srli_epi64 (bits, 52), _mm_set1_epi64x (0x4330000000000000ll));
    const DoublePair k = DoublePair (_mm_castsi128_pd (exponentBits)) - DoublePair (twoPow52 + 1023.0);
    const __m128i j = _mm_and_si128 (_mm_srli_epi64 (bits, 52 - tableBits), _mm_set1_epi64x (tableSize - 1));
    const int j0 = _mm_cvtsi128_si32 (j);
    const int j1 = _mm_cvtsi128_si32 (_mm_srli_si128 (j, 8));
    const __m128i mantissa = _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffll)),
                                           _mm_set1_epi64x (0x3ff0000000000000ll));
    const DoublePair m (_mm_castsi128_pd (mantissa));
    const DoublePair r = m * DoublePair (_mm_set_pd (tables.inverseCentre[j1], tables.inverseCentre[j0])) - DoublePair (1.0);
    const DoublePair logCentre (_mm_set_pd (tables.logCentre[j1], tables.logCentre[j0]));
    return (k * DoublePair (ln2Hi) + logCentre) + (log1pPolynomial (r) + k * DoublePair (ln2Lo));
}
#else
// The scalar build's pair forms: the scalar form in each lane, which is what every lane of the
// SIMD forms works out.
inline DoublePair fastExp (DoublePair x) noexcept { return DoublePair::lanes (fastExp (x.low()), fastExp (x.high())); }
inline DoublePair fastLog (DoublePair x) noexcept { return DoublePair::lanes (fastLog (x.low()), fastLog (x.high())); }
#endif

// 10^(dB/20) and 20·log10(x) through the two above.
template <typename V>
KV5R_LANE_INLINE V fastDbToGain (V dB) noexcept
{
    return fastExp (dB * V (fastmath::ln10 / 20.0));
}

template <typename V>
KV5R_LANE_INLINE V fastGainToDb (V x) noexcept
{
    return fastLog (x) * V (20.0 / fastmath::ln10);
}

// brovane::toDb through fastLog: 20·log10(linear), or floorDb at or below 1e-7 (or NaN).
inline double fastToDb (double linear, double floorDb) noexcept
{
    return linear > 1.0e-7 ? fastGainToDb (linear) : floorDb;
}

// The same in each lane of a DoublePair or DoubleQuad.
template <typename V>
KV5R_LANE_INLINE V fastToDb (V linear, double floorDb) noexcept
{
    return laneSelect (laneGreater (linear, V (1.0e-7)), fastGainToDb (linear), V (floorDb));
}

// x^y for positive normal x through exp and log.
template <typename V>
KV5R_LANE_INLINE V fastPow (V x, V y) noexcept
{
    return fastExp (y * fastLog (x));
}
