#pragma once

// The 4x oversampler of Oversampler4x for a stereo pair held as one: the same filter sets, the
// same sums in the same order, so each channel's result equals its own Oversampler4x to the bit.
// The two channels' histories sit side by side and every tap is stored twice, so one SSE2 pair
// operation does a tap of both channels; the interpolation reads each input pair once for all
// four phases. Where the processor has AVX (checked at run time) one 256-bit operation does two
// taps or two phases of both channels, and the block decimation works out four samples together
// with each tap loaded once for all four; where it also has AVX-512, that decimation does four
// taps of both channels per operation. The operations per value stay the same, so do the
// results. The interpolation is folded over the symmetric taps as Oversampler4x's is.
// Fixed-size state, nothing allocates.

#include "Oversampler4x.h"
#include "SimdEncoding.h"

#include <array>

class Oversampler4xStereo
{
public:
    static constexpr int factor = Oversampler4x::factor;

    Oversampler4xStereo();

    // As Oversampler4x: short-filter cutoff (cycles per oversampled sample), base rate, history.
    void setCutoff (double cyclesPerOversampledSample) noexcept;
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // One base-rate sample of each channel in, four oversampled values of each out.
    void upsample (double inputL, double inputR, double* outputL, double* outputR) noexcept;
    // Four oversampled values of each channel in, one base-rate sample of each out.
    void downsample (const double* inputL, const double* inputR, double& outputL, double& outputR) noexcept;

    // The same over a run of samples with the channels interleaved as pairs (left, right), for
    // models that work stage by stage: upsampleBlock reads numSamples pairs and writes four pairs
    // per sample (phase 0 .. 3: output[8s + 2i] left, output[8s + 2i + 1] right), and
    // downsampleBlock takes those four pairs per sample back to one. The values equal numSamples
    // calls of upsample or downsample to the bit, and both forms may be mixed on one history;
    // consecutive samples' sums overlap, and no caller regroups the channels. The input and the
    // output must not overlap.
    void upsampleBlock (const double* input, double* output, int numSamples) noexcept;
    void downsampleBlock (const double* input, double* output, int numSamples) noexcept;

    // The AVX path is taken where the processor has it, and on it the block decimation runs with
    // AVX-512 where the processor has that too; tests hold it to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx512 ? SimdEncoding::avx512 : (avx ? SimdEncoding::avx : baselineEncoding); }

    int getLatency() const noexcept { return design.getLatency(); }
    const Oversampler4x& getDesign() const noexcept { return design; }

private:
    static constexpr int maxTaps = Oversampler4x::longTapCount;
    static constexpr int maxPhaseLength = maxTaps / factor;
    // The AVX block path decimates this many consecutive samples together, after writing all of
    // their values; the decimation ring holds the group's later samples beyond a window (downSpare
    // values, whole samples), so their writes never reach an earlier window's oldest values.
    static constexpr int downGroup = 4;
    static constexpr int downSpare = factor * (downGroup - 1);

    // A value of both channels (or a tap stored twice), one SSE2 pair.
    struct alignas (16) Pair
    {
        double v[2];
    };

    void takeTaps() noexcept;
    // Writes the newest inputs into the rings; returns the newest input pair (upsample) or the
    // decimation window (downsample).
    const Pair* pushUp (double inputL, double inputR) noexcept;
    // stride: the step between one channel's consecutive values (1 separate, 2 interleaved).
    const Pair* pushDown (const double* inputL, const double* inputR, int stride = 1) noexcept;
    void upsampleAvx (double inputL, double inputR, double* outputL, double* outputR) noexcept;
    void downsampleAvx (const double* inputL, const double* inputR, double& outputL, double& outputR) noexcept;
    void upsampleBlockAvx (const double* input, double* output, int numSamples) noexcept;
    void downsampleBlockAvx (const double* input, double* output, int numSamples) noexcept;
    // The block loops for the set of Taps taps.
    template <int Taps>
    const Pair* pushUpRun (const double* input) noexcept;
    template <int Taps>
    void upsampleRun (const double* input, double* output, int numSamples) noexcept;
    template <int Taps>
    void downsampleRun (const double* input, double* output, int numSamples) noexcept;
#if defined(KV5R_SIMD)
    template <int Taps>
    __attribute__ ((target ("avx"))) void upsampleRunAvx (const double* input, double* output, int numSamples) noexcept;
    template <int Taps>
    __attribute__ ((target ("avx"))) void downsampleRunAvx (const double* input, double* output, int numSamples) noexcept;
    // Writes one sample's four interleaved pairs into the decimation ring; returns its window.
    template <int Taps>
    __attribute__ ((target ("avx"))) const double* pushDownRunAvx (const double* values) noexcept;
    template <int Taps>
    __attribute__ ((target ("avx512f"))) void downsampleRunAvx512 (const double* input, double* output, int numSamples) noexcept;
    template <int Taps>
    __attribute__ ((target ("avx512f"))) const double* pushDownRunAvx512 (const double* values) noexcept;
#endif

    Oversampler4x design; // designs the filter sets; its own history stays unused
    bool avx = false;     // the AVX path is in use
    bool avx512 = false;  // and the AVX-512 block decimation
    int designCount = -1; // short-set designs taken into the tables
    int tapCount = Oversampler4x::shortTapCount;

    // foldedUpTaps[k]: row k of Oversampler4x::foldInterpolationTaps (the sums of phases 0
    // and 1, then their differences), each stored twice; downTaps[j]: tap j of the decimation.
    std::array<std::array<Pair, factor>, maxPhaseLength / 2> foldedUpTaps {};
    alignas (64) std::array<Pair, maxTaps> downTaps {};

    // Mirrored rings as in Oversampler4x (each value written twice, length apart); the
    // decimation ring runs backwards and is downSpare longer than the taps.
    std::array<Pair, 2 * maxPhaseLength> upHistory {};
    // Cache-line aligned: the block paths write and read it two or four pairs at a time.
    alignas (64) std::array<Pair, 2 * (maxTaps + downSpare)> downHistory {};
    int upIndex = 0;
    int downIndex = 0;
};
