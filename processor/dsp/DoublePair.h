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
    friend DoublePair operator- (DoublePair a) noexcept { return DoublePair (_mm_xor_pd (a.v, _mm_set1_pd (-0.0))); }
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
inline DoublePair pairAbs (DoublePair a) noexcept { return DoublePair (_mm_andnot_pd (_mm_set1_pd (-0.0), a.v)); }
// a where c <= 0, else b.
inline DoublePair pairSelectNonPositive (DoublePair c, DoublePair a, DoublePair b) noexcept
{
    const __m128d mask = _mm_cmple_pd (c.v, _mm_setzero_pd());
    return DoublePair (_mm_or_pd (_mm_and_pd (mask, a.v), _mm_andnot_pd (mask, b.v)));
}
inline DoublePair pairSoftClip (DoublePair x) noexcept
{
    const __m128d c = _mm_min_pd (_mm_set1_pd (3.0), _mm_max_pd (_mm_set1_pd (-3.0), x.v));
    const __m128d x2 = _mm_mul_pd (c, c);
    return DoublePair (_mm_div_pd (_mm_mul_pd (c, _mm_add_pd (x2, _mm_set1_pd (27.0))),
                                   _mm_add_pd (_mm_mul_pd (_mm_set1_pd (9.0), x2), _mm_set1_pd (27.0))));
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
