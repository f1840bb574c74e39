/*
 * Gives per-sample code one value type, DoubleQuad, and one truth type, QuadMask, under the same
 * names and signatures in a SIMD and a scalar branch. Values come in through load, join or
 * repeatPair, pass through the operators and lane functions, and leave through the stores or as
 * pairs. Compares yield a QuadMask that laneSelect, laneKeep and laneClear turn back into values,
 * so a per-lane choice needs no branch but has both sides worked out. The functions after the
 * #endif use just those shared names, so one text serves both branches. An operation added to one
 * branch needs its twin in the other.
 */
#pragma once

// Four doubles worked on together: two stereo pairs (two samples of both channels) or four
// samples of one value, with the lane operations of DoublePair.h. Where the build has SIMD code
// it is one 256-bit register, for functions compiled in AVX's encoding or wider (KV5R_TARGET_AVX,
// KV5R_TARGET_AVX2) and run only where the processor has it (SimdEncoding.h); the arithmetic and
// the compares need AVX, fastExp and fastLog of a quad AVX2's integer steps. In the scalar build
// it is four plain doubles. Each lane takes the operations a double would, so every form gives the
// same bits.

#include "DoublePair.h"
#include "FastExpLog.h"

#if defined(KV5R_SIMD)
#include <immintrin.h>

// Quad operations inline into their callers, which are all compiled for AVX or wider.
#define KV5R_QUAD_INLINE __attribute__ ((target ("avx"))) inline
// A function inlines only into a caller whose target includes its own, so AVX2 code can absorb the
// AVX helpers but an AVX function cannot absorb these.
#define KV5R_QUAD2_INLINE __attribute__ ((target ("avx2"))) inline

struct QuadMask
{
    // Lanes are all ones or all zeros, as the compares leave them. bits() reads just the sign bits
    // while laneSelect uses all 64, so a partly set lane would make the two disagree.
    __m256d m;

    // Bit k for lane k.
    KV5R_QUAD_INLINE int bits() const noexcept { return _mm256_movemask_pd (m); }
    KV5R_QUAD_INLINE bool any() const noexcept { return bits() != 0; }
    KV5R_QUAD_INLINE bool all() const noexcept { return bits() == 15; }
};

KV5R_QUAD_INLINE QuadMask operator| (QuadMask a, QuadMask b) noexcept { return { _mm256_or_pd (a.m, b.m) }; }
KV5R_QUAD_INLINE QuadMask operator& (QuadMask a, QuadMask b) noexcept { return { _mm256_and_pd (a.m, b.m) }; }

struct DoubleQuad
{
    static constexpr int laneCount = 4;
    // Lanes 0 and 1, the first pair, are the register's lower 128 bits; lanes 2 and 3 are the
    // upper.
    __m256d v;

    KV5R_QUAD_INLINE DoubleQuad() noexcept
        : v (_mm256_setzero_pd()) {}
    KV5R_QUAD_INLINE DoubleQuad (double x) noexcept
        : v (_mm256_set1_pd (x)) {} // broadcast; implicit on purpose
    KV5R_QUAD_INLINE explicit DoubleQuad (__m256d x) noexcept
        : v (x) {}

    // Reads four doubles at p, which needs no 32-byte alignment; the same holds for store.
    KV5R_QUAD_INLINE static DoubleQuad load (const double* p) noexcept { return DoubleQuad (_mm256_loadu_pd (p)); }
    KV5R_QUAD_INLINE void store (double* p) const noexcept { _mm256_storeu_pd (p, v); }
    // Four floats in, as doubles; the four lanes out as floats (each rounded as a cast).
    KV5R_QUAD_INLINE static DoubleQuad loadFloats (const float* p) noexcept { return DoubleQuad (_mm256_cvtps_pd (_mm_loadu_ps (p))); }
    KV5R_QUAD_INLINE void storeFloats (float* p) const noexcept { _mm_storeu_ps (p, _mm256_cvtpd_ps (v)); }
    // first in lanes 0 and 1, second in lanes 2 and 3.
    KV5R_QUAD_INLINE static DoubleQuad join (DoublePair first, DoublePair second) noexcept
    {
        // The cast leaves the upper half undefined; the insert then fills it, so all four lanes
        // are set.
        return DoubleQuad (_mm256_insertf128_pd (_mm256_castpd128_pd256 (first.v), second.v, 1));
    }
    // A pair in memory (16-byte aligned) in lanes 0, 1 and again 2, 3.
    KV5R_QUAD_INLINE static DoubleQuad repeatPair (const double (&pair)[2]) noexcept
    {
        return DoubleQuad (_mm256_broadcast_pd (reinterpret_cast<const __m128d*> (pair)));
    }
    // Taken by reference because the broadcast reads its 128 bits from memory.
    KV5R_QUAD_INLINE static DoubleQuad repeatPair (const DoublePair& pair) noexcept { return DoubleQuad (_mm256_broadcast_pd (&pair.v)); }
    KV5R_QUAD_INLINE static DoubleQuad repeatPair (const PairStorage& pair) noexcept { return DoubleQuad (_mm256_broadcast_pd (&pair)); }
    KV5R_QUAD_INLINE DoublePair firstPair() const noexcept { return DoublePair (_mm256_castpd256_pd128 (v)); }
    // Each pair's low (high) lane in both of its lanes.
    KV5R_QUAD_INLINE DoubleQuad lowInBoth() const noexcept { return DoubleQuad (_mm256_unpacklo_pd (v, v)); }
    // The unpacks work inside each 128-bit half, so nothing crosses between pairs: lanes (1, 2, 3,
    // 4) give (2, 2, 4, 4) here and (1, 1, 3, 3) in lowInBoth.
    KV5R_QUAD_INLINE DoubleQuad highInBoth() const noexcept { return DoubleQuad (_mm256_unpackhi_pd (v, v)); }
    // Two samples' (left, right) pairs as floats into left[0], left[1] and right[0], right[1].
    KV5R_QUAD_INLINE void storeChannels (float* left, float* right) const noexcept
    {
        const __m128 values = _mm256_cvtpd_ps (v);
        // The selectors read from the right: elements 0, 2, 1, 3. (L0, R0, L1, R1) becomes (L0,
        // L1, R0, R1), so each half can go to its channel with one store of two floats.
        const __m128 channels = _mm_shuffle_ps (values, values, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (left), channels);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right), channels);
    }
    KV5R_QUAD_INLINE DoublePair secondPair() const noexcept { return DoublePair (_mm256_extractf128_pd (v, 1)); }
};

KV5R_QUAD_INLINE DoubleQuad operator+ (DoubleQuad a, DoubleQuad b) noexcept { return DoubleQuad (_mm256_add_pd (a.v, b.v)); }
KV5R_QUAD_INLINE DoubleQuad operator- (DoubleQuad a, DoubleQuad b) noexcept { return DoubleQuad (_mm256_sub_pd (a.v, b.v)); }
KV5R_QUAD_INLINE DoubleQuad operator* (DoubleQuad a, DoubleQuad b) noexcept { return DoubleQuad (_mm256_mul_pd (a.v, b.v)); }
KV5R_QUAD_INLINE DoubleQuad operator/ (DoubleQuad a, DoubleQuad b) noexcept { return DoubleQuad (_mm256_div_pd (a.v, b.v)); }
// Flips the sign bit, as a scalar minus does. Subtracting from zero would turn +0 into +0 instead
// of -0 and break the bit match.
KV5R_QUAD_INLINE DoubleQuad operator- (DoubleQuad a) noexcept { return DoubleQuad (_mm256_xor_pd (a.v, _mm256_set1_pd (-0.0))); }
KV5R_QUAD_INLINE DoubleQuad& operator+= (DoubleQuad& a, DoubleQuad b) noexcept { return a = a + b; }
KV5R_QUAD_INLINE DoubleQuad& operator*= (DoubleQuad& a, DoubleQuad b) noexcept { return a = a * b; }

// The two lanes of each pair swapped, and each pair's high lane negated, as the pair forms.
KV5R_QUAD_INLINE DoubleQuad swapLanes (DoubleQuad a) noexcept { return DoubleQuad (_mm256_permute_pd (a.v, 0x5)); }
// _mm256_set_pd lists the highest lane first, so the sign bits land in lanes 3 and 1: (1, 2, 3, 4)
// gives (1, -2, 3, -4).
KV5R_QUAD_INLINE DoubleQuad negateHigh (DoubleQuad a) noexcept { return DoubleQuad (_mm256_xor_pd (a.v, _mm256_set_pd (-0.0, 0.0, -0.0, 0.0))); }

// The operands go in reversed because the instruction returns its second one when either is NaN or
// both are zero. So a wins: a NaN in a passes through, and a NaN in b is ignored. laneMin does the
// same.
KV5R_QUAD_INLINE DoubleQuad laneMax (DoubleQuad a, DoubleQuad b) noexcept { return DoubleQuad (_mm256_max_pd (b.v, a.v)); }
KV5R_QUAD_INLINE DoubleQuad laneMin (DoubleQuad a, DoubleQuad b) noexcept { return DoubleQuad (_mm256_min_pd (b.v, a.v)); }
// Clears the sign bit and nothing else, so -0 becomes +0 and a NaN stays a NaN.
KV5R_QUAD_INLINE DoubleQuad laneAbs (DoubleQuad a) noexcept { return DoubleQuad (_mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v)); }
KV5R_QUAD_INLINE DoubleQuad laneSqrt (DoubleQuad a) noexcept { return DoubleQuad (_mm256_sqrt_pd (a.v)); }

// Ordered compare: a lane with a NaN on either side is false, as with the C++ operator. The other
// compares follow suit, except laneNotEqual.
KV5R_QUAD_INLINE QuadMask laneGreater (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GT_OS) }; }
KV5R_QUAD_INLINE QuadMask laneGreaterEqual (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GE_OS) }; }
KV5R_QUAD_INLINE QuadMask laneLess (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LT_OS) }; }
KV5R_QUAD_INLINE QuadMask laneLessEqual (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LE_OS) }; }
KV5R_QUAD_INLINE QuadMask laneEqual (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_EQ_OQ) }; }
// Unordered on purpose: a NaN lane is true, as with C++ !=, so comparing a value with itself marks
// its NaN lanes.
KV5R_QUAD_INLINE QuadMask laneNotEqual (DoubleQuad a, DoubleQuad b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_NEQ_UQ) }; }

// Takes a where the mask is set, else b. Both are already computed, so a NaN or infinity in the
// lane not chosen does no harm.
KV5R_QUAD_INLINE DoubleQuad laneSelect (QuadMask mask, DoubleQuad a, DoubleQuad b) noexcept
{
    return DoubleQuad (_mm256_or_pd (_mm256_and_pd (mask.m, a.v), _mm256_andnot_pd (mask.m, b.v)));
}
// Cleared lanes become +0 whatever they held, NaN included; laneFiniteOrZero relies on this.
KV5R_QUAD_INLINE DoubleQuad laneKeep (QuadMask mask, DoubleQuad a) noexcept { return DoubleQuad (_mm256_and_pd (mask.m, a.v)); }
KV5R_QUAD_INLINE DoubleQuad laneClear (QuadMask mask, DoubleQuad a) noexcept { return DoubleQuad (_mm256_andnot_pd (mask.m, a.v)); }

// Four entries of a table at the lanes' indices, by four loads: on the processors measured a
// gather of two or more reads runs more slowly than the loads.
KV5R_QUAD2_INLINE DoubleQuad tableLookup (const double* table, __m256i index) noexcept
{
    // The indices are not range-checked. fastLog masks them to 0..127 first, and any other caller
    // must keep them inside its table too.
    const __m128i low = _mm256_castsi256_si128 (index), high = _mm256_extracti128_si256 (index, 1);
    // The low index fills lane 0 and the high one lane 1, so the results stay in the order of the
    // indices.
    const __m128d first = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (low)), table + _mm_extract_epi64 (low, 1));
    const __m128d second = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (high)), table + _mm_extract_epi64 (high, 1));
    return DoubleQuad (_mm256_insertf128_pd (_mm256_castpd128_pd256 (first), second, 1));
}

// fastExp and fastLog of four lanes (AVX2), per lane the operations of the scalar forms.
KV5R_QUAD2_INLINE DoubleQuad fastExp (DoubleQuad argument) noexcept
{
    namespace F = fastmath;
    // The clamp keeps the exponent built below within the normal doubles: -708 leads to 2^-1022 at
    // the lowest, 709 to 2^1022 times a table entry below 2.
    const DoubleQuad x = laneClamp (argument, F::expLowest, F::expHighest);
    // At the size of roundingMagic doubles are 1 apart, so the sum rounds to a whole number held
    // in t's low bits. For x = 1 the product is about 184.67 and n becomes 185.
    const DoubleQuad t = x * DoubleQuad (F::stepsPerLn2) + DoubleQuad (F::roundingMagic);
    const DoubleQuad n = t - DoubleQuad (F::roundingMagic);
    // n times the high part is exact, so the first subtraction keeps the low bits of r and the
    // second brings in the rest of ln 2. Merging the two would lose that precision. For x = 1, r
    // is about -0.0018.
    const DoubleQuad r = (x - n * DoubleQuad (F::ln2StepHi)) - n * DoubleQuad (F::ln2StepLo);
    const __m256i steps = _mm256_sub_epi64 (_mm256_castpd_si256 (t.v), _mm256_set1_epi64x ((long long) F::roundingMagicBits));
    // The mask gives a remainder in 0..127 for negative steps too: -185 gives j = 71 and leaves
    // -256, two halvings.
    const __m256i j = _mm256_and_si256 (steps, _mm256_set1_epi64x (F::tableSize - 1));
    // j counts entries, so the gather scales it by 8, the bytes in a double.
    const __m256i entries = _mm256_castpd_si256 (_mm256_i64gather_pd (F::tables.exp2, j, 8));
    // steps - j is a multiple of 128, so the shift by 45 puts its quotient in the exponent field
    // and leaves the entry's mantissa alone. For 185, j is 57 and the remaining 128 adds one to
    // the exponent, doubling 2^(57/128).
    const __m256i scale = _mm256_add_epi64 (entries, _mm256_slli_epi64 (_mm256_sub_epi64 (steps, j), 52 - F::tableBits));
    return DoubleQuad (_mm256_castsi256_pd (scale)) * F::expPolynomial (r);
}

KV5R_QUAD2_INLINE DoubleQuad fastLog (DoubleQuad x) noexcept
{
    namespace F = fastmath;
    const __m256i bits = _mm256_castpd_si256 (x.v);
    // AVX2 has no conversion from 64-bit integers to double. Setting the exponent field as the low
    // bits of 2^52 makes the double 2^52 + field, and the subtraction below leaves k: for x = 10
    // the field is 1026 and k is 3. A sign bit would be shifted in as well, so x must be positive.
    const __m256i exponentBits = _mm256_or_si256 (_mm256_srli_epi64 (bits, 52), _mm256_set1_epi64x (0x4330000000000000ll));
    const DoubleQuad k = DoubleQuad (_mm256_castsi256_pd (exponentBits)) - DoubleQuad (F::twoPow52 + 1023.0);
    // The top seven mantissa bits choose the table interval: 10 is 2^3 times 1.25, so j is 32.
    const __m256i j = _mm256_and_si256 (_mm256_srli_epi64 (bits, 52 - F::tableBits), _mm256_set1_epi64x (F::tableSize - 1));
    const __m256i mantissa = _mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi64x (0x000fffffffffffffll)),
                                              _mm256_set1_epi64x (0x3ff0000000000000ll));
    // The product lies within 1/256 of 1, the range log1pPolynomial is made for. For x = 10 it is
    // 1.25 / 1.25390625, so r is about -0.0031.
    const DoubleQuad r = DoubleQuad (_mm256_castsi256_pd (mantissa)) * tableLookup (F::tables.inverseCentre, j) - DoubleQuad (1.0);
    const DoubleQuad logCentre = tableLookup (F::tables.logCentre, j);
    // Large terms are summed apart from small ones so the small ones keep their bits. The grouping
    // matches the scalar fastLog, and regrouping one alone would break the bit match.
    return (k * DoubleQuad (F::ln2Hi) + logCentre) + (F::log1pPolynomial (r) + k * DoubleQuad (F::ln2Lo));
}
#else
// Both macros shrink to plain inline, which lets the shared functions at the end compile here.
#define KV5R_QUAD_INLINE inline
#define KV5R_QUAD2_INLINE inline

struct QuadMask
{
    bool lane[4];

    // Numbered as the SIMD movemask: lanes 0 and 2 set give 5.
    int bits() const noexcept { return (lane[0] ? 1 : 0) | (lane[1] ? 2 : 0) | (lane[2] ? 4 : 0) | (lane[3] ? 8 : 0); }
    bool any() const noexcept { return bits() != 0; }
    bool all() const noexcept { return bits() == 15; }
};

inline QuadMask operator| (QuadMask a, QuadMask b) noexcept
{
    return { { a.lane[0] || b.lane[0], a.lane[1] || b.lane[1], a.lane[2] || b.lane[2], a.lane[3] || b.lane[3] } };
}
inline QuadMask operator& (QuadMask a, QuadMask b) noexcept
{
    return { { a.lane[0] && b.lane[0], a.lane[1] && b.lane[1], a.lane[2] && b.lane[2], a.lane[3] && b.lane[3] } };
}

// The scalar build's quad: the same operations, one lane at a time.
struct DoubleQuad
{
    static constexpr int laneCount = 4;
    double lane[4];

    DoubleQuad() noexcept
        : lane { 0.0, 0.0, 0.0, 0.0 } {}
    DoubleQuad (double x) noexcept
        : lane { x, x, x, x } {}

    // Calls op with 0 to 3 and fills a fresh quad, so op can read lanes of its source in any
    // order, as swapLanes does, without meeting one already overwritten.
    template <typename Op>
    static DoubleQuad each (Op op) noexcept
    {
        DoubleQuad q;
        for (int k = 0; k < 4; ++k)
            q.lane[k] = op (k);
        return q;
    }
    static DoubleQuad load (const double* p) noexcept
    {
        return each ([p] (int k) { return p[k]; });
    }
    void store (double* p) const noexcept
    {
        for (int k = 0; k < 4; ++k)
            p[k] = lane[k];
    }
    static DoubleQuad loadFloats (const float* p) noexcept
    {
        return each ([p] (int k) { return (double) p[k]; });
    }
    void storeFloats (float* p) const noexcept
    {
        for (int k = 0; k < 4; ++k)
            p[k] = (float) lane[k];
    }
    static DoubleQuad join (DoublePair first, DoublePair second) noexcept
    {
        const double v[4] = { first.low(), first.high(), second.low(), second.high() };
        return load (v);
    }
    static DoubleQuad repeatPair (const double (&pair)[2]) noexcept
    {
        // k & 1 runs 0, 1, 0, 1.
        return each ([&pair] (int k) { return pair[k & 1]; });
    }
    static DoubleQuad repeatPair (const DoublePair& pair) noexcept { return join (pair, pair); }
    static DoubleQuad repeatPair (const PairStorage& pair) noexcept { return repeatPair (DoublePair (pair)); }
    DoublePair firstPair() const noexcept { return DoublePair::lanes (lane[0], lane[1]); }
    DoubleQuad lowInBoth() const noexcept
    {
        // Clearing bit 0 gives indices 0, 0, 2, 2; highInBoth sets it for 1, 1, 3, 3.
        return each ([this] (int k) { return lane[k & ~1]; });
    }
    DoubleQuad highInBoth() const noexcept
    {
        return each ([this] (int k) { return lane[k | 1]; });
    }
    void storeChannels (float* left, float* right) const noexcept
    {
        left[0] = (float) lane[0];
        right[0] = (float) lane[1];
        left[1] = (float) lane[2];
        right[1] = (float) lane[3];
    }
    DoublePair secondPair() const noexcept { return DoublePair::lanes (lane[2], lane[3]); }
};

template <typename Op>
inline DoubleQuad eachLane (DoubleQuad a, DoubleQuad b, Op op) noexcept
{
    return DoubleQuad::each ([&] (int k) { return op (a.lane[k], b.lane[k]); });
}

inline DoubleQuad operator+ (DoubleQuad a, DoubleQuad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x + y; });
}
inline DoubleQuad operator- (DoubleQuad a, DoubleQuad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x - y; });
}
inline DoubleQuad operator* (DoubleQuad a, DoubleQuad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x * y; });
}
inline DoubleQuad operator/ (DoubleQuad a, DoubleQuad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return x / y; });
}
inline DoubleQuad operator- (DoubleQuad a) noexcept
{
    return DoubleQuad::each ([&a] (int k) { return -a.lane[k]; });
}
inline DoubleQuad& operator+= (DoubleQuad& a, DoubleQuad b) noexcept { return a = a + b; }
inline DoubleQuad& operator*= (DoubleQuad& a, DoubleQuad b) noexcept { return a = a * b; }

inline DoubleQuad swapLanes (DoubleQuad a) noexcept
{
    // Flipping bit 0 gives indices 1, 0, 3, 2, so lanes swap within a pair and never across pairs.
    return DoubleQuad::each ([&a] (int k) { return a.lane[k ^ 1]; });
}
inline DoubleQuad negateHigh (DoubleQuad a) noexcept
{
    return DoubleQuad::each ([&a] (int k) { return (k & 1) != 0 ? -a.lane[k] : a.lane[k]; });
}

inline DoubleQuad laneMax (DoubleQuad a, DoubleQuad b) noexcept
{
    // x and y are doubles, so this picks the double overload and does not call itself.
    return eachLane (a, b, [] (double x, double y) { return laneMax (x, y); });
}
inline DoubleQuad laneMin (DoubleQuad a, DoubleQuad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return laneMin (x, y); });
}
inline DoubleQuad laneAbs (DoubleQuad a) noexcept
{
    return DoubleQuad::each ([&a] (int k) { return std::abs (a.lane[k]); });
}
inline DoubleQuad laneSqrt (DoubleQuad a) noexcept
{
    return DoubleQuad::each ([&a] (int k) { return std::sqrt (a.lane[k]); });
}

// Applies a C++ comparison lane by lane, so NaN lanes come out false for all but !=, matching the
// predicates of the SIMD branch.
template <typename Compare>
inline QuadMask compareLanes (DoubleQuad a, DoubleQuad b, Compare compare) noexcept
{
    return { { compare (a.lane[0], b.lane[0]), compare (a.lane[1], b.lane[1]), compare (a.lane[2], b.lane[2]), compare (a.lane[3], b.lane[3]) } };
}

inline QuadMask laneGreater (DoubleQuad a, DoubleQuad b) noexcept
{
    return compareLanes (a, b, [] (double x, double y) { return x > y; });
}
inline QuadMask laneGreaterEqual (DoubleQuad a, DoubleQuad b) noexcept
{
    return compareLanes (a, b, [] (double x, double y) { return x >= y; });
}
inline QuadMask laneLess (DoubleQuad a, DoubleQuad b) noexcept
{
    return compareLanes (a, b, [] (double x, double y) { return x < y; });
}
inline QuadMask laneLessEqual (DoubleQuad a, DoubleQuad b) noexcept
{
    return compareLanes (a, b, [] (double x, double y) { return x <= y; });
}
inline QuadMask laneEqual (DoubleQuad a, DoubleQuad b) noexcept
{
    return compareLanes (a, b, [] (double x, double y) { return x == y; });
}
inline QuadMask laneNotEqual (DoubleQuad a, DoubleQuad b) noexcept
{
    return compareLanes (a, b, [] (double x, double y) { return x != y; });
}

inline DoubleQuad laneSelect (QuadMask mask, DoubleQuad a, DoubleQuad b) noexcept
{
    return DoubleQuad::each ([&] (int k) { return mask.lane[k] ? a.lane[k] : b.lane[k]; });
}
inline DoubleQuad laneKeep (QuadMask mask, DoubleQuad a) noexcept { return laneSelect (mask, a, DoubleQuad()); }
inline DoubleQuad laneClear (QuadMask mask, DoubleQuad a) noexcept { return laneSelect (mask, DoubleQuad(), a); }

inline DoubleQuad fastExp (DoubleQuad x) noexcept
{
    // Each lane goes through the double form, so clamping and argument limits are the same as
    // there.
    return DoubleQuad::each ([&x] (int k) { return fastExp (x.lane[k]); });
}
inline DoubleQuad fastLog (DoubleQuad x) noexcept
{
    return DoubleQuad::each ([&x] (int k) { return fastLog (x.lane[k]); });
}
#endif

// Each lane's value, or 0 where it is not finite.
KV5R_QUAD_INLINE DoubleQuad laneFiniteOrZero (DoubleQuad x) noexcept
{
    // An infinity exceeds the largest double and a NaN fails the ordered compare, so both lose
    // their lane and become +0.
    return laneKeep (laneLessEqual (laneAbs (x), DoubleQuad (std::numeric_limits<double>::max())), x);
}

// a where c <= 0, else b.
KV5R_QUAD_INLINE DoubleQuad laneSelectNonPositive (DoubleQuad c, DoubleQuad a, DoubleQuad b) noexcept
{
    // A NaN in c fails the compare and takes b.
    return laneSelect (laneLessEqual (c, DoubleQuad (0.0)), a, b);
}

// softClip of each lane: the argument clamped to ±3, then x·(x² + 27)/(9x² + 27).
KV5R_QUAD_INLINE DoubleQuad laneSoftClip (DoubleQuad x) noexcept
{
    // The curve reaches exactly 1 at 3 (3 · 36 / 108) with zero slope, but would climb again
    // beyond it; the clamp holds the output at ±1.
    const DoubleQuad c = laneMin (laneMax (x, DoubleQuad (-3.0)), DoubleQuad (3.0));
    const DoubleQuad x2 = c * c;
    // The divisor is at least 27, so it cannot reach zero. An input of 1 gives 28 / 36, about
    // 0.78.
    return c * (x2 + DoubleQuad (27.0)) / (DoubleQuad (9.0) * x2 + DoubleQuad (27.0));
}
