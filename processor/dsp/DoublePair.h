#pragma once

// Two doubles worked on together, for running the left and right channel of a per-sample chain
// side by side. Each operation is the same IEEE double operation per lane as on a scalar, so a
// chain written once for both types gives the same values either way. SSE2 is part of the
// x86-64 baseline, the only target built; another target stops here with a clear message.

#include "SoftClip.h"

#include <algorithm>
#include <cmath>

#if ! defined(__SSE2__)
#error "DoublePair needs SSE2 (part of every x86-64 target)"
#else
#include <emmintrin.h>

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

struct DoublePair
{
    __m128d v;

    DoublePair() noexcept
        : v (_mm_setzero_pd()) {}
    DoublePair (double x) noexcept
        : v (_mm_set1_pd (x)) {} // broadcast; implicit on purpose
    explicit DoublePair (__m128d x) noexcept
        : v (x) {}

    static DoublePair load (const double* p) noexcept { return DoublePair (_mm_loadu_pd (p)); }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    static DoublePair gather (const double* p, int stride) noexcept { return DoublePair (_mm_set_pd (p[stride], p[0])); }
    void scatter (double* p, int stride) const noexcept
    {
        _mm_storel_pd (p, v);
        _mm_storeh_pd (p + stride, v);
    }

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

// std::max (a, b) is a < b ? b : a; maxpd (b, a) is b > a ? b : a, the same for ordered values.
inline DoublePair pairMax (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_max_pd (b.v, a.v)); }
inline DoublePair pairMin (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_min_pd (b.v, a.v)); }
inline DoublePair pairAbs (DoublePair a) noexcept { return DoublePair (_mm_andnot_pd (pairConstant (pairConstants::negativeZero), a.v)); }
// a where c <= 0, else b.
inline DoublePair pairSelectNonPositive (DoublePair c, DoublePair a, DoublePair b) noexcept
{
    const __m128d mask = _mm_cmple_pd (c.v, _mm_setzero_pd());
    return DoublePair (_mm_or_pd (_mm_and_pd (mask, a.v), _mm_andnot_pd (mask, b.v)));
}
inline DoublePair pairSoftClip (DoublePair x) noexcept
{
    using namespace pairConstants;
    const __m128d c = _mm_min_pd (pairConstant (three), _mm_max_pd (pairConstant (minusThree), x.v));
    const __m128d x2 = _mm_mul_pd (c, c);
    return DoublePair (_mm_div_pd (_mm_mul_pd (c, _mm_add_pd (x2, pairConstant (twentySeven))),
                                   _mm_add_pd (_mm_mul_pd (pairConstant (nine), x2), pairConstant (twentySeven))));
}
#endif

// The same operations on a scalar, so one template serves both.
inline double pairMax (double a, double b) noexcept { return std::max (a, b); }
inline double pairMin (double a, double b) noexcept { return std::min (a, b); }
inline double pairAbs (double a) noexcept { return std::abs (a); }
inline double pairSelectNonPositive (double c, double a, double b) noexcept { return c <= 0.0 ? a : b; }
inline double pairSoftClip (double x) noexcept { return softClip (x); }

template <typename V>
inline V pairClamp (V x, double lo, double hi) noexcept { return pairMin (pairMax (x, V (lo)), V (hi)); }
