#include "Oversampler4xStereo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
using PairValue = __m128d;
inline PairValue loadPair (const double* p) noexcept { return _mm_load_pd (p); }
inline PairValue zeroPair() noexcept { return _mm_setzero_pd(); }
// acc + tap·x per channel: the product and the sum of a scalar loop.
inline PairValue multiplyAdd (PairValue acc, PairValue tap, PairValue x) noexcept { return _mm_add_pd (acc, _mm_mul_pd (tap, x)); }
inline PairValue addPairs (PairValue a, PairValue b) noexcept { return _mm_add_pd (a, b); }
inline void storeLanes (PairValue v, double& a, double& b) noexcept
{
    _mm_storel_pd (&a, v);
    _mm_storeh_pd (&b, v);
}
#else
struct PairValue
{
    double a, b;
};
inline PairValue loadPair (const double* p) noexcept { return { p[0], p[1] }; }
inline PairValue zeroPair() noexcept { return { 0.0, 0.0 }; }
inline PairValue multiplyAdd (PairValue acc, PairValue tap, PairValue x) noexcept
{
    return { acc.a + tap.a * x.a, acc.b + tap.b * x.b };
}
inline PairValue addPairs (PairValue x, PairValue y) noexcept { return { x.a + y.a, x.b + y.b }; }
inline void storeLanes (PairValue v, double& a, double& b) noexcept
{
    a = v.a;
    b = v.b;
}
#endif
} // namespace

Oversampler4xStereo::Oversampler4xStereo()
{
    takeTaps();
}

void Oversampler4xStereo::setCutoff (double cyclesPerOversampledSample) noexcept
{
    design.setCutoff (cyclesPerOversampledSample);
    if (! design.usesLongFilters() && design.getShortDesignCount() != designCount)
        takeTaps();
}

void Oversampler4xStereo::prepare (double newSampleRate) noexcept
{
    design.prepare (newSampleRate);
    takeTaps();
    reset();
}

void Oversampler4xStereo::reset() noexcept
{
    upHistory.fill ({});
    downHistory.fill ({});
    upIndex = downIndex = 0;
}

void Oversampler4xStereo::takeTaps() noexcept
{
    designCount = design.getShortDesignCount();
    const bool longSet = design.usesLongFilters();
    const double* taps = longSet ? design.getLongTaps().data() : design.getShortTaps().data();
    tapCount = longSet ? Oversampler4x::longTapCount : Oversampler4x::shortTapCount;

    for (int j = 0; j < tapCount; ++j)
    {
        downTaps[(size_t) j] = { { taps[j], taps[j] } };
        upTaps[(size_t) (j / factor)][(size_t) (j % factor)] = { { taps[j], taps[j] } };
    }
}

void Oversampler4xStereo::upsample (double inputL, double inputR, double* outputL, double* outputR) noexcept
{
    // The zero-stuffed input scaled by 4 keeps unity gain; phase i meets taps i, i+4, i+8 ...
    const int length = tapCount / factor;
    const Pair x { { 4.0 * inputL, 4.0 * inputR } };
    upHistory[(size_t) upIndex] = x;
    upHistory[(size_t) (upIndex + length)] = x;
    const Pair* newest = upHistory.data() + upIndex + length; // newest[-k]: k samples back
    upIndex = upIndex + 1 == length ? 0 : upIndex + 1;

    PairValue acc0 = zeroPair(), acc1 = zeroPair(), acc2 = zeroPair(), acc3 = zeroPair();
    for (int k = 0; k < length; ++k)
    {
        const PairValue v = loadPair (newest[-k].v);
        const auto& taps = upTaps[(size_t) k];
        acc0 = multiplyAdd (acc0, loadPair (taps[0].v), v);
        acc1 = multiplyAdd (acc1, loadPair (taps[1].v), v);
        acc2 = multiplyAdd (acc2, loadPair (taps[2].v), v);
        acc3 = multiplyAdd (acc3, loadPair (taps[3].v), v);
    }
    storeLanes (acc0, outputL[0], outputR[0]);
    storeLanes (acc1, outputL[1], outputR[1]);
    storeLanes (acc2, outputL[2], outputR[2]);
    storeLanes (acc3, outputL[3], outputR[3]);
}

void Oversampler4xStereo::downsample (const double* inputL, const double* inputR, double& outputL, double& outputR) noexcept
{
    const int n = tapCount;
    for (int i = 0; i < factor; ++i)
    {
        downIndex = downIndex == 0 ? n - 1 : downIndex - 1;
        const Pair x { { inputL[i], inputR[i] } };
        downHistory[(size_t) downIndex] = x;
        downHistory[(size_t) (downIndex + n)] = x;
    }
    const Pair* window = downHistory.data() + downIndex; // window[j]: j values back

    // Four running sums, tap j in sum j mod 4, joined as (s0 + s1) + (s2 + s3): the order of
    // Oversampler4x.
    PairValue acc0 = zeroPair(), acc1 = zeroPair(), acc2 = zeroPair(), acc3 = zeroPair();
    for (int j = 0; j < n; j += factor)
    {
        acc0 = multiplyAdd (acc0, loadPair (downTaps[(size_t) j].v), loadPair (window[j].v));
        acc1 = multiplyAdd (acc1, loadPair (downTaps[(size_t) j + 1].v), loadPair (window[j + 1].v));
        acc2 = multiplyAdd (acc2, loadPair (downTaps[(size_t) j + 2].v), loadPair (window[j + 2].v));
        acc3 = multiplyAdd (acc3, loadPair (downTaps[(size_t) j + 3].v), loadPair (window[j + 3].v));
    }
    storeLanes (addPairs (addPairs (acc0, acc1), addPairs (acc2, acc3)), outputL, outputR);
}
