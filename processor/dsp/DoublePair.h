#pragma once

// Two doubles worked on together, for running the left and right channel of a per-sample chain
// (or two samples) side by side, and the lane operations that templates written once for double,
// DoublePair and DoubleQuad use. Each operation is the same IEEE double operation per lane as on
// a scalar, so a chain written once for these types gives the same values with any of them. The
// pair is an SSE2 register where the build has SIMD code (see SimdEncoding.h), two plain doubles
// in the scalar build; both forms give the same bits.

#include "SimdEncoding.h"
#include "SoftClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(KV5R_SIMD)
#include <emmintrin.h>
#endif

namespace lanebits
{
inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline double fromBits (std::uint64_t b) noexcept
{
    double x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}
} // namespace lanebits

// The operations on a plain double, so one template serves the scalar and the lane types. Max
// and min keep the operand order of the SIMD forms: laneMax (a, b) is a < b ? b : a (maxpd (b, a)
// returns a when either is NaN), laneMin (a, b) is b < a ? b : a.
inline double laneMax (double a, double b) noexcept { return std::max (a, b); }
inline double laneMin (double a, double b) noexcept { return std::min (a, b); }
inline double laneAbs (double a) noexcept { return std::abs (a); }
inline double laneSqrt (double a) noexcept { return std::sqrt (a); }
// a where c <= 0, else b.
inline double laneSelectNonPositive (double c, double a, double b) noexcept { return c <= 0.0 ? a : b; }
inline double laneSoftClip (double x) noexcept { return softClip (x); }
// x, or 0 where it is not finite (as brovane::finiteOrZero).
inline double laneFiniteOrZero (double x) noexcept { return std::abs (x) <= std::numeric_limits<double>::max() ? x : 0.0; }
// A plain double's condition is a bool; laneNotEqual holds where either is NaN, the others not.
inline bool laneGreater (double a, double b) noexcept { return a > b; }
inline bool laneGreaterEqual (double a, double b) noexcept { return a >= b; }
inline bool laneLess (double a, double b) noexcept { return a < b; }
inline bool laneLessEqual (double a, double b) noexcept { return a <= b; }
inline bool laneEqual (double a, double b) noexcept { return a == b; }
inline bool laneNotEqual (double a, double b) noexcept { return a != b; }
// a where the condition holds, else b; laneKeep: a, else +0; laneClear: +0, else a.
inline double laneSelect (bool condition, double a, double b) noexcept { return condition ? a : b; }
inline double laneKeep (bool condition, double a) noexcept { return condition ? a : 0.0; }
inline double laneClear (bool condition, double a) noexcept { return condition ? 0.0 : a; }

#if defined(KV5R_SIMD)
// Both lanes of a constant the pair operations use, read from memory. GCC builds a constant pair
// from its scalar with a shuffle at every use, even from a visible constant array; a constant it
// cannot see into is read straight into the arithmetic as an operand instead.
struct alignas (16) PairConstant
{
    double lane[2];
};

namespace pairConstants
{
extern const PairConstant negativeZero, three, minusThree, nine, twentySeven;
} // namespace pairConstants

inline __m128d pairConstant (const PairConstant& c) noexcept { return _mm_load_pd (c.lane); }

// A per-lane condition: all bits of a lane set where it holds.
struct PairMask
{
    __m128d m;

    friend PairMask operator| (PairMask a, PairMask b) noexcept { return { _mm_or_pd (a.m, b.m) }; }
    friend PairMask operator& (PairMask a, PairMask b) noexcept { return { _mm_and_pd (a.m, b.m) }; }
    // Bit 0 for the low lane, bit 1 for the high one.
    int bits() const noexcept { return _mm_movemask_pd (m); }
    bool any() const noexcept { return bits() != 0; }
    bool all() const noexcept { return bits() == 3; }
};

// What an array of pairs holds when its owner writes every entry before it reads it: unlike
// DoublePair's, its construction clears nothing.
using PairStorage = __m128d;

struct DoublePair
{
    static constexpr int laneCount = 2;
    __m128d v;

    DoublePair() noexcept
        : v (_mm_setzero_pd()) {}
    DoublePair (double x) noexcept
        : v (_mm_set1_pd (x)) {} // broadcast; implicit on purpose
    explicit DoublePair (__m128d x) noexcept
        : v (x) {}
    PairStorage raw() const noexcept { return v; }
    // The pair itself (DoubleQuad's repeats it in both halves).
    static DoublePair repeatPair (const PairStorage& pair) noexcept { return DoublePair (pair); }

    // low in lane 0 (the left channel, the earlier sample), high in lane 1.
    static DoublePair lanes (double low, double high) noexcept { return DoublePair (_mm_set_pd (high, low)); }
    static DoublePair load (const double* p) noexcept { return DoublePair (_mm_loadu_pd (p)); }
    // From a 16-byte aligned address.
    static DoublePair loadAligned (const double* p) noexcept { return DoublePair (_mm_load_pd (p)); }
    static DoublePair gather (const double* p, int stride) noexcept { return DoublePair (_mm_set_pd (p[stride], p[0])); }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    void storeAligned (double* p) const noexcept { _mm_store_pd (p, v); }
    double low() const noexcept { return _mm_cvtsd_f64 (v); }
    double high() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    // One lane's value in both.
    DoublePair lowInBoth() const noexcept { return DoublePair (_mm_unpacklo_pd (v, v)); }
    DoublePair highInBoth() const noexcept { return DoublePair (_mm_unpackhi_pd (v, v)); }
    // Both lanes rounded to float (as a cast of each).
    void storeFloats (float& low, float& high) const noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        low = _mm_cvtss_f32 (f);
        high = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, 1));
    }
    // A sample's (left, right) as floats into left[0] and right[0] (DoubleQuad's takes two).
    void storeChannels (float* left, float* right) const noexcept { storeFloats (left[0], right[0]); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_add_pd (a.v, b.v)); }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_sub_pd (a.v, b.v)); }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_mul_pd (a.v, b.v)); }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_div_pd (a.v, b.v)); }
    friend DoublePair operator- (DoublePair a) noexcept { return DoublePair (_mm_xor_pd (a.v, pairConstant (pairConstants::negativeZero))); }
    DoublePair& operator+= (DoublePair b) noexcept
    {
        v = _mm_add_pd (v, b.v);
        return *this;
    }
    DoublePair& operator*= (DoublePair b) noexcept
    {
        v = _mm_mul_pd (v, b.v);
        return *this;
    }
};

// (a's lane 0, b's lane 0) and (a's lane 1, b's lane 1): two channels' pairs of samples to the
// two samples' pairs of channels, and back.
inline DoublePair interleaveLow (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_unpacklo_pd (a.v, b.v)); }
inline DoublePair interleaveHigh (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_unpackhi_pd (a.v, b.v)); }

// The lanes swapped, and the high lane negated (an exact sign flip).
inline DoublePair swapLanes (DoublePair a) noexcept { return DoublePair (_mm_shuffle_pd (a.v, a.v, 1)); }
inline DoublePair negateHigh (DoublePair a) noexcept { return DoublePair (_mm_xor_pd (a.v, _mm_set_pd (-0.0, 0.0))); }

inline DoublePair laneMax (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_max_pd (b.v, a.v)); }
inline DoublePair laneMin (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_min_pd (b.v, a.v)); }
inline DoublePair laneAbs (DoublePair a) noexcept { return DoublePair (_mm_andnot_pd (pairConstant (pairConstants::negativeZero), a.v)); }
inline DoublePair laneSqrt (DoublePair a) noexcept { return DoublePair (_mm_sqrt_pd (a.v)); }

// Ordered comparisons (false where either lane is NaN), except laneNotEqual (true there).
inline PairMask laneGreater (DoublePair a, DoublePair b) noexcept { return { _mm_cmpgt_pd (a.v, b.v) }; }
inline PairMask laneGreaterEqual (DoublePair a, DoublePair b) noexcept { return { _mm_cmpge_pd (a.v, b.v) }; }
inline PairMask laneLess (DoublePair a, DoublePair b) noexcept { return { _mm_cmplt_pd (a.v, b.v) }; }
inline PairMask laneLessEqual (DoublePair a, DoublePair b) noexcept { return { _mm_cmple_pd (a.v, b.v) }; }
inline PairMask laneEqual (DoublePair a, DoublePair b) noexcept { return { _mm_cmpeq_pd (a.v, b.v) }; }
inline PairMask laneNotEqual (DoublePair a, DoublePair b) noexcept { return { _mm_cmpneq_pd (a.v, b.v) }; }

// a where the mask holds, else b.
inline DoublePair laneSelect (PairMask mask, DoublePair a, DoublePair b) noexcept
{
    return DoublePair (_mm_or_pd (_mm_and_pd (mask.m, a.v), _mm_andnot_pd (mask.m, b.v)));
}
// a where the mask holds, else +0.
inline DoublePair laneKeep (PairMask mask, DoublePair a) noexcept { return DoublePair (_mm_and_pd (mask.m, a.v)); }
// +0 where the mask holds, else a.
inline DoublePair laneClear (PairMask mask, DoublePair a) noexcept { return DoublePair (_mm_andnot_pd (mask.m, a.v)); }

inline DoublePair laneSoftClip (DoublePair x) noexcept
{
    using namespace pairConstants;
    const __m128d c = _mm_min_pd (pairConstant (three), _mm_max_pd (pairConstant (minusThree), x.v));
    const __m128d x2 = _mm_mul_pd (c, c);
    return DoublePair (_mm_div_pd (_mm_mul_pd (c, _mm_add_pd (x2, pairConstant (twentySeven))),
                                   _mm_add_pd (_mm_mul_pd (pairConstant (nine), x2), pairConstant (twentySeven))));
}

// Each lane truncated toward zero, as an int (index) and back as a double; for values within
// the range of int.
inline DoublePair laneTruncate (DoublePair x, int (&index)[2]) noexcept
{
    const __m128i whole = _mm_cvttpd_epi32 (x.v);
    index[0] = _mm_cvtsi128_si32 (whole);
    index[1] = _mm_cvtsi128_si32 (_mm_srli_si128 (whole, 4));
    return DoublePair (_mm_cvtepi32_pd (whole));
}
#else
// The scalar build's pair: the same operations, one lane at a time.
struct PairStorage
{
    double lane[2];
};

struct PairMask
{
    bool lane[2];

    friend PairMask operator| (PairMask a, PairMask b) noexcept { return { { a.lane[0] || b.lane[0], a.lane[1] || b.lane[1] } }; }
    friend PairMask operator& (PairMask a, PairMask b) noexcept { return { { a.lane[0] && b.lane[0], a.lane[1] && b.lane[1] } }; }
    int bits() const noexcept { return (lane[0] ? 1 : 0) | (lane[1] ? 2 : 0); }
    bool any() const noexcept { return bits() != 0; }
    bool all() const noexcept { return bits() == 3; }
};

struct DoublePair
{
    static constexpr int laneCount = 2;
    double lane[2];

    DoublePair() noexcept
        : lane { 0.0, 0.0 } {}
    DoublePair (double x) noexcept
        : lane { x, x } {}
    explicit DoublePair (PairStorage x) noexcept
        : lane { x.lane[0], x.lane[1] } {}
    PairStorage raw() const noexcept { return { { lane[0], lane[1] } }; }
    static DoublePair repeatPair (const PairStorage& pair) noexcept { return DoublePair (pair); }

    static DoublePair lanes (double low, double high) noexcept
    {
        DoublePair p;
        p.lane[0] = low;
        p.lane[1] = high;
        return p;
    }
    static DoublePair load (const double* p) noexcept { return lanes (p[0], p[1]); }
    static DoublePair loadAligned (const double* p) noexcept { return lanes (p[0], p[1]); }
    static DoublePair gather (const double* p, int stride) noexcept { return lanes (p[0], p[stride]); }
    void store (double* p) const noexcept
    {
        p[0] = lane[0];
        p[1] = lane[1];
    }
    void storeAligned (double* p) const noexcept { store (p); }
    double low() const noexcept { return lane[0]; }
    double high() const noexcept { return lane[1]; }
    DoublePair lowInBoth() const noexcept { return DoublePair (lane[0]); }
    DoublePair highInBoth() const noexcept { return DoublePair (lane[1]); }
    void storeFloats (float& lowValue, float& highValue) const noexcept
    {
        lowValue = (float) lane[0];
        highValue = (float) lane[1];
    }
    void storeChannels (float* left, float* right) const noexcept { storeFloats (left[0], right[0]); }

    template <typename Op>
    static DoublePair each (DoublePair a, DoublePair b, Op op) noexcept
    {
        return lanes (op (a.lane[0], b.lane[0]), op (a.lane[1], b.lane[1]));
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return lanes (a.lane[0] + b.lane[0], a.lane[1] + b.lane[1]); }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return lanes (a.lane[0] - b.lane[0], a.lane[1] - b.lane[1]); }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return lanes (a.lane[0] * b.lane[0], a.lane[1] * b.lane[1]); }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return lanes (a.lane[0] / b.lane[0], a.lane[1] / b.lane[1]); }
    friend DoublePair operator- (DoublePair a) noexcept { return lanes (-a.lane[0], -a.lane[1]); }
    DoublePair& operator+= (DoublePair b) noexcept { return *this = *this + b; }
    DoublePair& operator*= (DoublePair b) noexcept { return *this = *this * b; }
};

inline DoublePair interleaveLow (DoublePair a, DoublePair b) noexcept { return DoublePair::lanes (a.lane[0], b.lane[0]); }
inline DoublePair interleaveHigh (DoublePair a, DoublePair b) noexcept { return DoublePair::lanes (a.lane[1], b.lane[1]); }

inline DoublePair swapLanes (DoublePair a) noexcept { return DoublePair::lanes (a.lane[1], a.lane[0]); }
inline DoublePair negateHigh (DoublePair a) noexcept { return DoublePair::lanes (a.lane[0], -a.lane[1]); }

inline DoublePair laneMax (DoublePair a, DoublePair b) noexcept { return DoublePair::lanes (laneMax (a.lane[0], b.lane[0]), laneMax (a.lane[1], b.lane[1])); }
inline DoublePair laneMin (DoublePair a, DoublePair b) noexcept { return DoublePair::lanes (laneMin (a.lane[0], b.lane[0]), laneMin (a.lane[1], b.lane[1])); }
inline DoublePair laneAbs (DoublePair a) noexcept { return DoublePair::lanes (std::abs (a.lane[0]), std::abs (a.lane[1])); }
inline DoublePair laneSqrt (DoublePair a) noexcept { return DoublePair::lanes (std::sqrt (a.lane[0]), std::sqrt (a.lane[1])); }

inline PairMask laneGreater (DoublePair a, DoublePair b) noexcept { return { { a.lane[0] > b.lane[0], a.lane[1] > b.lane[1] } }; }
inline PairMask laneGreaterEqual (DoublePair a, DoublePair b) noexcept { return { { a.lane[0] >= b.lane[0], a.lane[1] >= b.lane[1] } }; }
inline PairMask laneLess (DoublePair a, DoublePair b) noexcept { return { { a.lane[0] < b.lane[0], a.lane[1] < b.lane[1] } }; }
inline PairMask laneLessEqual (DoublePair a, DoublePair b) noexcept { return { { a.lane[0] <= b.lane[0], a.lane[1] <= b.lane[1] } }; }
inline PairMask laneEqual (DoublePair a, DoublePair b) noexcept { return { { a.lane[0] == b.lane[0], a.lane[1] == b.lane[1] } }; }
inline PairMask laneNotEqual (DoublePair a, DoublePair b) noexcept { return { { a.lane[0] != b.lane[0], a.lane[1] != b.lane[1] } }; }

inline DoublePair laneSelect (PairMask mask, DoublePair a, DoublePair b) noexcept
{
    return DoublePair::lanes (mask.lane[0] ? a.lane[0] : b.lane[0], mask.lane[1] ? a.lane[1] : b.lane[1]);
}
inline DoublePair laneKeep (PairMask mask, DoublePair a) noexcept { return laneSelect (mask, a, DoublePair()); }
inline DoublePair laneClear (PairMask mask, DoublePair a) noexcept { return laneSelect (mask, DoublePair(), a); }

inline DoublePair laneSoftClip (DoublePair x) noexcept { return DoublePair::lanes (softClip (x.lane[0]), softClip (x.lane[1])); }

inline DoublePair laneTruncate (DoublePair x, int (&index)[2]) noexcept
{
    index[0] = (int) x.lane[0];
    index[1] = (int) x.lane[1];
    return DoublePair::lanes ((double) index[0], (double) index[1]);
}
#endif

// The larger of the two lanes, as std::max (low, high): the low one where they are equal or
// either is NaN.
inline double largerLane (DoublePair v) noexcept
{
#if defined(KV5R_SIMD)
    return _mm_cvtsd_f64 (_mm_max_sd (_mm_unpackhi_pd (v.v, v.v), v.v));
#else
    return std::max (v.low(), v.high());
#endif
}

// a where c <= 0, else b.
inline DoublePair laneSelectNonPositive (DoublePair c, DoublePair a, DoublePair b) noexcept
{
    return laneSelect (laneLessEqual (c, DoublePair()), a, b);
}

// Each lane's value, or 0 where it is not finite (as brovane::finiteOrZero).
inline DoublePair laneFiniteOrZero (DoublePair x) noexcept
{
    return laneKeep (laneLessEqual (laneAbs (x), DoublePair (std::numeric_limits<double>::max())), x);
}

template <typename V>
KV5R_LANE_INLINE V laneClamp (V x, double lo, double hi) noexcept { return laneMin (laneMax (x, V (lo)), V (hi)); }
