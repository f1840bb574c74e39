#include "Oversampler4xStereo.h"

#include "DoublePair.h"
#include "SimdEncoding.h"

#if defined(KV5R_SIMD)
#include <immintrin.h>
#endif

namespace
{
// One value of both channels, or a tap stored twice, from the aligned rings and tables.
inline DoublePair loadPair (const double* p) noexcept { return DoublePair::loadAligned (p); }
inline void storeLanes (DoublePair v, double& a, double& b) noexcept
{
    a = v.low();
    b = v.high();
}

// The four phases of one interpolated sample of both channels. newest points at the newest
// input pair (the pair k samples back at newest - 2k), foldedTaps at row 0 of the folded taps
// (four pairs a row); length is the phase length.
struct Phases
{
    DoublePair phase[4];
};

inline __attribute__ ((always_inline)) Phases interpolateFolded (const double* newest, const double* foldedTaps, int length) noexcept
{
    // The sums of phases 0 and 1 with their mirror phases 3 and 2, and the differences.
    DoublePair sum0, sum1, difference0, difference1;
    for (int k = 0; k < length / 2; ++k)
    {
        const DoublePair near = loadPair (newest - 2 * k), far = loadPair (newest - 2 * (length - 1 - k));
        const DoublePair u = near + far, v = near - far;
        const double* taps = foldedTaps + 8 * k;
        sum0 = sum0 + loadPair (taps) * u;
        sum1 = sum1 + loadPair (taps + 2) * u;
        difference0 = difference0 + loadPair (taps + 4) * v;
        difference1 = difference1 + loadPair (taps + 6) * v;
    }
    const DoublePair half (0.5);
    return { { (sum0 + difference0) * half, (sum1 + difference1) * half, (sum1 - difference1) * half, (sum0 - difference0) * half } };
}

// One decimated pair: window at the newest oversampled pair (the pair j values back at
// window + 2j), taps at tap 0 (each stored twice), n taps. Four running sums, tap j in sum
// j mod 4, joined as (s0 + s1) + (s2 + s3): the order of Oversampler4x.
inline __attribute__ ((always_inline)) DoublePair decimateWindow (const double* window, const double* taps, int n) noexcept
{
    DoublePair acc0, acc1, acc2, acc3;
    for (int j = 0; j < n; j += 4)
    {
        acc0 = acc0 + loadPair (taps + 2 * j) * loadPair (window + 2 * j);
        acc1 = acc1 + loadPair (taps + 2 * j + 2) * loadPair (window + 2 * j + 2);
        acc2 = acc2 + loadPair (taps + 2 * j + 4) * loadPair (window + 2 * j + 4);
        acc3 = acc3 + loadPair (taps + 2 * j + 6) * loadPair (window + 2 * j + 6);
    }
    return (acc0 + acc1) + (acc2 + acc3);
}
} // namespace

Oversampler4xStereo::Oversampler4xStereo()
{
    limitEncoding (SimdEncoding::avx512);
    takeTaps();
}

void Oversampler4xStereo::limitEncoding (SimdEncoding ceiling) noexcept
{
    const SimdEncoding e = widestEncoding (ceiling);
    avx = e >= SimdEncoding::avx;
    avx512 = e >= SimdEncoding::avx512;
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
        downTaps[(size_t) j] = { { taps[j], taps[j] } };

    std::array<Oversampler4x::PhaseRow, maxPhaseLength / 2> rows {};
    Oversampler4x::foldInterpolationTaps (taps, tapCount, rows.data());
    for (int k = 0; k < tapCount / factor / 2; ++k)
        for (int i = 0; i < factor; ++i)
            foldedUpTaps[(size_t) k][(size_t) i] = { { rows[(size_t) k][(size_t) i], rows[(size_t) k][(size_t) i] } };
}

const Oversampler4xStereo::Pair* Oversampler4xStereo::pushUp (double inputL, double inputR) noexcept
{
    // The zero-stuffed input scaled by 4 keeps unity gain; phase i meets taps i, i+4, i+8 ...
    const int length = tapCount / factor;
    const Pair x { { 4.0 * inputL, 4.0 * inputR } };
    upHistory[(size_t) upIndex] = x;
    upHistory[(size_t) (upIndex + length)] = x;
    const Pair* newest = upHistory.data() + upIndex + length; // newest[-k]: k samples back
    upIndex = upIndex + 1 == length ? 0 : upIndex + 1;
    return newest;
}

const Oversampler4xStereo::Pair* Oversampler4xStereo::pushDown (const double* inputL, const double* inputR, int stride) noexcept
{
    const int n = tapCount + downSpare;
    for (int i = 0; i < factor; ++i)
    {
        downIndex = downIndex == 0 ? n - 1 : downIndex - 1;
        const Pair x { { inputL[stride * i], inputR[stride * i] } };
        downHistory[(size_t) downIndex] = x;
        downHistory[(size_t) (downIndex + n)] = x;
    }
    return downHistory.data() + downIndex; // window[j]: j values back
}

void Oversampler4xStereo::upsample (double inputL, double inputR, double* outputL, double* outputR) noexcept
{
    if (avx)
    {
        upsampleAvx (inputL, inputR, outputL, outputR);
        return;
    }

    const Pair* newest = pushUp (inputL, inputR);
    const Phases out = interpolateFolded (newest->v, foldedUpTaps[0][0].v, tapCount / factor);
    for (int i = 0; i < factor; ++i)
        storeLanes (out.phase[i], outputL[i], outputR[i]);
}

void Oversampler4xStereo::downsample (const double* inputL, const double* inputR, double& outputL, double& outputR) noexcept
{
    if (avx)
    {
        downsampleAvx (inputL, inputR, outputL, outputR);
        return;
    }

    const Pair* window = pushDown (inputL, inputR);
    storeLanes (decimateWindow (window->v, downTaps[0].v, tapCount), outputL, outputR);
}

void Oversampler4xStereo::upsampleBlock (const double* input, double* output, int numSamples) noexcept
{
    if (avx)
        upsampleBlockAvx (input, output, numSamples);
    else if (tapCount == Oversampler4x::longTapCount)
        upsampleRun<Oversampler4x::longTapCount> (input, output, numSamples);
    else
        upsampleRun<Oversampler4x::shortTapCount> (input, output, numSamples);
}

void Oversampler4xStereo::downsampleBlock (const double* input, double* output, int numSamples) noexcept
{
    if (avx)
        downsampleBlockAvx (input, output, numSamples);
    else if (tapCount == Oversampler4x::longTapCount)
        downsampleRun<Oversampler4x::longTapCount> (input, output, numSamples);
    else
        downsampleRun<Oversampler4x::shortTapCount> (input, output, numSamples);
}

// The block loops for one filter set, its lengths known to the compiler.
template <int Taps>
const Oversampler4xStereo::Pair* Oversampler4xStereo::pushUpRun (const double* input) noexcept
{
    constexpr int length = Taps / factor;
    const Pair x { { 4.0 * input[0], 4.0 * input[1] } };
    upHistory[(size_t) upIndex] = x;
    upHistory[(size_t) (upIndex + length)] = x;
    const Pair* newest = upHistory.data() + upIndex + length;
    upIndex = upIndex + 1 == length ? 0 : upIndex + 1;
    return newest;
}

template <int Taps>
void Oversampler4xStereo::upsampleRun (const double* input, double* output, int numSamples) noexcept
{
    for (int s = 0; s < numSamples; ++s)
    {
        const Pair* newest = pushUpRun<Taps> (input + 2 * s);
        const Phases out = interpolateFolded (newest->v, foldedUpTaps[0][0].v, Taps / factor);
        for (int i = 0; i < factor; ++i)
            out.phase[i].store (output + 8 * s + 2 * i);
    }
}

template <int Taps>
void Oversampler4xStereo::downsampleRun (const double* input, double* output, int numSamples) noexcept
{
    for (int s = 0; s < numSamples; ++s)
    {
        const Pair* window = pushDown (input + 8 * s, input + 8 * s + 1, 2);
        decimateWindow (window->v, downTaps[0].v, Taps).store (output + 2 * s);
    }
}

#if defined(KV5R_SIMD)
// The same sums, two pairs to a 256-bit register: lanes (sum a left, sum a right, sum b left,
// sum b right). Multiplies and adds stay separate (no fused multiply-add), so every lane rounds
// as the pair path does.
namespace
{
// Phases 0 and 1 (low) and phases 3 and 2 (high) of one interpolated sample, each as (left,
// right, left, right); the arguments as interpolateFolded's.
__attribute__ ((target ("avx"), always_inline)) inline void interpolateFoldedAvx (const double* newest, const double* foldedTaps, int length,
                                                                                  __m256d& low, __m256d& high) noexcept
{
    // Lanes (phase 0 left, right, phase 1 left, right) of the sums and of the differences.
    __m256d sums = _mm256_setzero_pd(), differences = _mm256_setzero_pd();
    for (int k = 0; k < length / 2; ++k)
    {
        // Both inputs broadcast to both halves straight from memory.
        const __m256d near = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (newest - 2 * k));
        const __m256d far = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (newest - 2 * (length - 1 - k)));
        const double* taps = foldedTaps + 8 * k; // sums of phases 0, 1, then differences, each twice
        sums = _mm256_add_pd (sums, _mm256_mul_pd (_mm256_loadu_pd (taps), _mm256_add_pd (near, far)));
        differences = _mm256_add_pd (differences, _mm256_mul_pd (_mm256_loadu_pd (taps + 4), _mm256_sub_pd (near, far)));
    }
    const __m256d half = _mm256_set1_pd (0.5);
    low = _mm256_mul_pd (_mm256_add_pd (sums, differences), half);
    high = _mm256_mul_pd (_mm256_sub_pd (sums, differences), half);
}

// The four running sums of a decimated pair, lanes (sum 0, sum 1) and (sum 2, sum 3) of both
// channels, joined as decimateWindow joins them: (s0 + s1) + (s2 + s3).
__attribute__ ((target ("avx"), always_inline)) inline __m128d joinSums (__m256d acc01, __m256d acc23) noexcept
{
    const __m128d first = _mm_add_pd (_mm256_castpd256_pd128 (acc01), _mm256_extractf128_pd (acc01, 1));
    const __m128d second = _mm_add_pd (_mm256_castpd256_pd128 (acc23), _mm256_extractf128_pd (acc23, 1));
    return _mm_add_pd (first, second);
}

// One decimated pair, as decimateWindow: lanes (sum 0, sum 1) and (sum 2, sum 3) of both
// channels, joined in the same order.
__attribute__ ((target ("avx"), always_inline)) inline __m128d decimateWindowAvx (const double* window, const double* taps, int n) noexcept
{
    __m256d acc01 = _mm256_setzero_pd(), acc23 = _mm256_setzero_pd();
    for (int j = 0; j < n; j += 4)
    {
        acc01 = _mm256_add_pd (acc01, _mm256_mul_pd (_mm256_loadu_pd (taps + 2 * j), _mm256_loadu_pd (window + 2 * j)));
        acc23 = _mm256_add_pd (acc23, _mm256_mul_pd (_mm256_loadu_pd (taps + 2 * j + 4), _mm256_loadu_pd (window + 2 * j + 4)));
    }
    return joinSums (acc01, acc23);
}

// decimateWindowAvx for a group of G consecutive samples' windows at once. Each tap pair is
// loaded once for the whole group and kept in registers (the empty asm stops the compiler from
// folding the load into every multiply again): alone, a window's loop is bound by its loads, two
// for every multiply. Each window keeps its own sums, added in its own order.
template <int G>
__attribute__ ((target ("avx"), always_inline)) inline void decimateWindowsAvx (const double* const (&windows)[G], const double* taps,
                                                                                int n, double* output) noexcept
{
    __m256d acc01[G], acc23[G];
    for (int q = 0; q < G; ++q)
        acc01[q] = acc23[q] = _mm256_setzero_pd();
    for (int j = 0; j < n; j += 4)
    {
        __m256d taps01 = _mm256_loadu_pd (taps + 2 * j), taps23 = _mm256_loadu_pd (taps + 2 * j + 4);
        asm(""
            : "+x"(taps01), "+x"(taps23));
        for (int q = 0; q < G; ++q)
        {
            acc01[q] = _mm256_add_pd (acc01[q], _mm256_mul_pd (taps01, _mm256_loadu_pd (windows[q] + 2 * j)));
            acc23[q] = _mm256_add_pd (acc23[q], _mm256_mul_pd (taps23, _mm256_loadu_pd (windows[q] + 2 * j + 4)));
        }
    }
    for (int q = 0; q < G; ++q)
        _mm_storeu_pd (output + 2 * q, joinSums (acc01[q], acc23[q]));
}
} // namespace

__attribute__ ((target ("avx"))) void Oversampler4xStereo::upsampleAvx (double inputL, double inputR, double* outputL,
                                                                        double* outputR) noexcept
{
    const Pair* newest = pushUp (inputL, inputR);
    __m256d lowPhases, highPhases;
    interpolateFoldedAvx (newest->v, foldedUpTaps[0][0].v, tapCount / factor, lowPhases, highPhases);
    alignas (32) double low[4], high[4];
    _mm256_store_pd (low, lowPhases);   // phases 0, 1
    _mm256_store_pd (high, highPhases); // phases 3, 2
    outputL[0] = low[0];
    outputR[0] = low[1];
    outputL[1] = low[2];
    outputR[1] = low[3];
    outputL[2] = high[2];
    outputR[2] = high[3];
    outputL[3] = high[0];
    outputR[3] = high[1];
}

__attribute__ ((target ("avx"))) void Oversampler4xStereo::downsampleAvx (const double* inputL, const double* inputR,
                                                                          double& outputL, double& outputR) noexcept
{
    const Pair* window = pushDown (inputL, inputR);
    storeLanes (DoublePair (decimateWindowAvx (window->v, downTaps[0].v, tapCount)), outputL, outputR);
}

__attribute__ ((target ("avx"))) void Oversampler4xStereo::upsampleBlockAvx (const double* input, double* output,
                                                                             int numSamples) noexcept
{
    if (tapCount == Oversampler4x::longTapCount)
        upsampleRunAvx<Oversampler4x::longTapCount> (input, output, numSamples);
    else
        upsampleRunAvx<Oversampler4x::shortTapCount> (input, output, numSamples);
}

__attribute__ ((target ("avx"))) void Oversampler4xStereo::downsampleBlockAvx (const double* input, double* output,
                                                                               int numSamples) noexcept
{
    if (avx512)
    {
        if (tapCount == Oversampler4x::longTapCount)
            downsampleRunAvx512<Oversampler4x::longTapCount> (input, output, numSamples);
        else
            downsampleRunAvx512<Oversampler4x::shortTapCount> (input, output, numSamples);
    }
    else if (tapCount == Oversampler4x::longTapCount)
        downsampleRunAvx<Oversampler4x::longTapCount> (input, output, numSamples);
    else
        downsampleRunAvx<Oversampler4x::shortTapCount> (input, output, numSamples);
}

template <int Taps>
__attribute__ ((target ("avx"))) void Oversampler4xStereo::upsampleRunAvx (const double* input, double* output,
                                                                           int numSamples) noexcept
{
    for (int s = 0; s < numSamples; ++s)
    {
        const Pair* newest = pushUpRun<Taps> (input + 2 * s);
        __m256d low, high;
        interpolateFoldedAvx (newest->v, foldedUpTaps[0][0].v, Taps / factor, low, high);
        _mm256_storeu_pd (output + 8 * s, low);                                        // phases 0, 1
        _mm256_storeu_pd (output + 8 * s + 4, _mm256_permute2f128_pd (high, high, 1)); // phases 2, 3
    }
}

template <int Taps>
__attribute__ ((target ("avx"), always_inline)) inline const double* Oversampler4xStereo::pushDownRunAvx (const double* values) noexcept
{
    constexpr int length = Taps + downSpare;
    if ((downIndex & 3) != 0)
        return pushDown (values, values + 1, 2)->v;
    // The four new pairs land newest first below the index, two to a 256-bit store (halves
    // swapped), so the window's first loads read whole stores back.
    downIndex = (downIndex == 0 ? length : downIndex) - factor;
    double* slot = downHistory[(size_t) downIndex].v;
    const __m256d older = _mm256_loadu_pd (values), newer = _mm256_loadu_pd (values + 4);
    const __m256d newest = _mm256_permute2f128_pd (newer, newer, 1), oldest = _mm256_permute2f128_pd (older, older, 1);
    _mm256_storeu_pd (slot, newest);
    _mm256_storeu_pd (slot + 4, oldest);
    _mm256_storeu_pd (slot + 2 * length, newest);
    _mm256_storeu_pd (slot + 2 * length + 4, oldest);
    return slot;
}

template <int Taps>
__attribute__ ((target ("avx"))) void Oversampler4xStereo::downsampleRunAvx (const double* input, double* output,
                                                                             int numSamples) noexcept
{
    // Groups of downGroup samples: all their values into the ring first, then their windows
    // together. The ring's spare length keeps every window of the group whole meanwhile.
    int s = 0;
    for (; s + downGroup <= numSamples; s += downGroup)
    {
        const double* windows[downGroup];
        for (int q = 0; q < downGroup; ++q)
            windows[q] = pushDownRunAvx<Taps> (input + 8 * (s + q));
        decimateWindowsAvx<downGroup> (windows, downTaps[0].v, Taps, output + 2 * s);
    }
    for (; s < numSamples; ++s)
        DoublePair (decimateWindowAvx (pushDownRunAvx<Taps> (input + 8 * s), downTaps[0].v, Taps)).store (output + 2 * s);
}

// The decimation once more with AVX-512's registers: one holds the four running sums of both
// channels, (sum 0 left, right, sum 1 left, right, ... sum 3 left, right), each step adds the
// products of four taps to them, and they are joined in the same order. Every lane adds the same
// products in the same order as on the other paths, so the bits are the same.
//
// GCC 12 warns of the undefined registers its own AVX-512 intrinsics start from, and that a
// 512-bit value passed between inline functions would pass differently outside AVX-512 code:
// neither applies here.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
namespace
{
__attribute__ ((target ("avx512f"), always_inline)) inline __m128d joinSumsAvx512 (__m512d sums) noexcept
{
    return joinSums (_mm512_castpd512_pd256 (sums), _mm512_extractf64x4_pd (sums, 1));
}

template <int G>
__attribute__ ((target ("avx512f"), always_inline)) inline void decimateWindowsAvx512 (const double* const (&windows)[G], const double* taps,
                                                                                       int n, double* output) noexcept
{
    __m512d sums[G];
    for (int q = 0; q < G; ++q)
        sums[q] = _mm512_setzero_pd();
    for (int j = 0; j < n; j += 4)
    {
        __m512d fourTaps = _mm512_loadu_pd (taps + 2 * j);
        asm(""
            : "+v"(fourTaps));
        for (int q = 0; q < G; ++q)
            sums[q] = _mm512_add_pd (sums[q], _mm512_mul_pd (fourTaps, _mm512_loadu_pd (windows[q] + 2 * j)));
    }
    for (int q = 0; q < G; ++q)
        _mm_storeu_pd (output + 2 * q, joinSumsAvx512 (sums[q]));
}
} // namespace

template <int Taps>
__attribute__ ((target ("avx512f"), always_inline)) inline const double* Oversampler4xStereo::pushDownRunAvx512 (const double* values) noexcept
{
    constexpr int length = Taps + downSpare;
    if ((downIndex & 3) != 0)
        return pushDown (values, values + 1, 2)->v;
    // The four new pairs newest first in one 512-bit store (a cache line): the window's first
    // load reads that store back whole.
    downIndex = (downIndex == 0 ? length : downIndex) - factor;
    double* slot = downHistory[(size_t) downIndex].v;
    const __m512d pairs = _mm512_loadu_pd (values);
    const __m512d newestFirst = _mm512_shuffle_f64x2 (pairs, pairs, 0x1b);
    _mm512_storeu_pd (slot, newestFirst);
    _mm512_storeu_pd (slot + 2 * length, newestFirst);
    return slot;
}

template <int Taps>
__attribute__ ((target ("avx512f"))) void Oversampler4xStereo::downsampleRunAvx512 (const double* input, double* output,
                                                                                    int numSamples) noexcept
{
    // As downsampleRunAvx.
    int s = 0;
    for (; s + downGroup <= numSamples; s += downGroup)
    {
        const double* windows[downGroup];
        for (int q = 0; q < downGroup; ++q)
            windows[q] = pushDownRunAvx512<Taps> (input + 8 * (s + q));
        decimateWindowsAvx512<downGroup> (windows, downTaps[0].v, Taps, output + 2 * s);
    }
    for (; s < numSamples; ++s)
    {
        const double* window[1] = { pushDownRunAvx512<Taps> (input + 8 * s) };
        decimateWindowsAvx512<1> (window, downTaps[0].v, Taps, output + 2 * s);
    }
}
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
void Oversampler4xStereo::upsampleAvx (double, double, double*, double*) noexcept
{
}
void Oversampler4xStereo::downsampleAvx (const double*, const double*, double&, double&) noexcept {}
void Oversampler4xStereo::upsampleBlockAvx (const double*, double*, int) noexcept {}
void Oversampler4xStereo::downsampleBlockAvx (const double*, double*, int) noexcept {}
#endif
