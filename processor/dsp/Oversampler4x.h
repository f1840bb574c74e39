#pragma once

// 4x oversampler for one channel: Kaiser-windowed sinc low-passes for interpolation and
// decimation. Below 60000 Hz a 96-tap set cut at the base Nyquist frequency is used (23 base
// samples of latency through up, per-sample work and down); at 60000 Hz and above a 32-tap set
// with an adjustable cutoff (7 samples). The input is scaled by 4 before interpolation so the
// zero-stuffed path keeps unity gain. Fixed-size state, nothing allocates.
//
// The taps are symmetric (linear phase), which the interpolation uses to halve its multiplies:
// phase 3 - i holds the taps of phase i reversed, so the sum and the difference of those two
// phases are filters over sums and differences of mirrored inputs with half as many taps each,
// and the two outputs are half their sum and difference. (Folding the decimation the same way
// measured no faster: its loop is bound by its loads, which the stereo oversampler's block
// decimation cuts by loading each tap once for four samples.) Every path (one channel, a pair, the
// stereo oversampler with SSE2, AVX or AVX-512) adds the same terms in the same order, so all give the
// same values to the bit.

#include <array>
#include <cstddef>

class Oversampler4x
{
public:
    static constexpr int factor = 4;
    static constexpr int longTapCount = 96;
    static constexpr int shortTapCount = 32;
    static constexpr int longLatency = 23;                 // base-rate samples, long filter set
    static constexpr int shortLatency = 7;                 // base-rate samples, short filter set
    static constexpr double longFilterRateLimit = 60000.0; // Hz; the long set is used below this

    Oversampler4x();

    // Short-filter cutoff in cycles per oversampled sample, clamped to 0.05..0.24; redesigns
    // the short set only when the value changes. A non-finite value is ignored.
    void setCutoff (double cyclesPerOversampledSample) noexcept;
    // Base sample rate in Hz: picks the filter set, designs it and clears all history.
    void prepare (double newSampleRate) noexcept;
    // Clears all filter history.
    void reset() noexcept;

    // One base-rate sample in, four oversampled samples out (output must hold 4 values).
    void upsample (double input, double* output) noexcept;
    // Four oversampled samples in (input holds 4 values), one base-rate sample out.
    double downsample (const double* input) noexcept;

    // The same for two channels at once (left and right of a stereo pair), with the results of
    // a.upsample and b.upsample; interleaving the two keeps twice as many sums in flight.
    static void upsamplePair (Oversampler4x& a, double inputA, double* outputA,
                              Oversampler4x& b, double inputB, double* outputB) noexcept;
    static void downsamplePair (Oversampler4x& a, const double* inputA, double& outputA,
                                Oversampler4x& b, const double* inputB, double& outputB) noexcept;

    // Latency of up + down in base-rate samples: 23 with the long set, 7 with the short one.
    int getLatency() const noexcept { return longFilters ? longLatency : shortLatency; }
    bool usesLongFilters() const noexcept { return longFilters; }
    double getCutoff() const noexcept { return cutoff; }                   // cycles per oversampled sample
    double getSampleRate() const noexcept { return sampleRate; }           // Hz
    double getOversampledRate() const noexcept { return oversampledRate; } // Hz
    const std::array<double, longTapCount>& getLongTaps() const noexcept { return longTaps; }
    const std::array<double, shortTapCount>& getShortTaps() const noexcept { return shortTaps; }

    // The folded interpolation taps of a set of taps (longTapCount or shortTapCount of them, a
    // multiple of 8): row k < taps / 8 holds, for phases 0 and 1, the sums taps[i + 4k] +
    // taps[i + 4(L-1-k)] and then the differences taps[i + 4k] - taps[i + 4(L-1-k)], L = taps / 4.
    using PhaseRow = std::array<double, 4>;
    static void foldInterpolationTaps (const double* taps, int count, PhaseRow* rows) noexcept;
    // How many times the short set has been designed since construction (redesign tracking).
    int getShortDesignCount() const noexcept { return shortDesignCount; }

private:
    static constexpr int longPhaseLength = longTapCount / factor;   // 24
    static constexpr int shortPhaseLength = shortTapCount / factor; // 8
    static_assert (longPhaseLength % 2 == 0 && shortPhaseLength % 2 == 0, "the folds pair taps");

    void designLong() noexcept;
    void designShort() noexcept;

    double sampleRate = 44100.0;
    double oversampledRate = 176400.0;
    double cutoff = 0.22;
    bool longFilters = false;
    int shortDesignCount = 0;

    std::array<double, longTapCount> longTaps {};
    std::array<double, shortTapCount> shortTaps {};
    // The folded interpolation taps (foldInterpolationTaps).
    alignas (16) std::array<PhaseRow, longPhaseLength / 2> longFoldedTaps {};
    alignas (16) std::array<PhaseRow, shortPhaseLength / 2> shortFoldedTaps {};

    // Rings are mirrored (each value written twice, N apart) so every read window is contiguous.
    // The decimation rings run backwards (newest first), the window in the order of the taps.
    std::array<double, 2 * longPhaseLength> longUpHistory {};
    alignas (16) std::array<double, 2 * longTapCount> longDownHistory {};
    std::array<double, 2 * shortPhaseLength> shortUpHistory {};
    alignas (16) std::array<double, 2 * shortTapCount> shortDownHistory {};
    int longUpIndex = 0;
    int longDownIndex = 0;
    int shortUpIndex = 0;
    int shortDownIndex = 0;
};
