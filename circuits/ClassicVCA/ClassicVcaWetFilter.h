#pragma once

// The KV-160's wet path between its gain and its DC blocker: 4x interpolation straight into 4x
// decimation, with nothing at the oversampled rate in between. Together the two filters are
// one linear, time-invariant filter at the base rate, so this runs that filter directly: its
// impulse response is taken from the oversampler itself whenever the oversampler is prepared,
// and both channels run through it side by side. Same response and latency as the oversampler
// pair; only the rounding of the sums differs. Fixed size, nothing allocates.

#include "processor/dsp/Oversampler4x.h"
#include "processor/dsp/SimdEncoding.h"

#include <array>

class ClassicVcaWetFilter
{
public:
    ClassicVcaWetFilter() noexcept { limitEncoding (SimdEncoding::avx512); }

    // Long enough for the oversampler's long filter set (48 base-rate taps) with room to spare.
    static constexpr int maxTaps = 64;
    // Most samples the block form takes in one go (it splits longer calls).
    static constexpr int maxBlock = 32;

    // Takes the base-rate impulse response of up- then down-sampling through a copy of the
    // prepared oversampler, then clears the history.
    void design (const Oversampler4x& prepared) noexcept;
    void reset() noexcept;

    // One base-rate sample of each channel in, one of each out.
    void process (double inL, double inR, double& outL, double& outR) noexcept;
    // count samples of both channels as interleaved left/right pairs, in and out (out may be
    // in); the same values as count calls of the form above.
    void process (const double* in, double* out, int count) noexcept;

    int getTapCount() const noexcept { return tapCount; }

    // Where the processor has AVX (checked at run time) one 256-bit operation does two taps of
    // both channels, with the same sums in the same order; tests hold it to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx ? SimdEncoding::avx : baselineEncoding; }

private:
    // Ring of the inputs, in pairs: a block's inputs all go in before any of its outputs is
    // summed, so the ring holds a block more than the longest window.
    static constexpr int ringPairs = maxTaps + maxBlock;

    int tapCount = 1;
    bool avx = false;
    // Each tap twice, as the pair both channels multiply by.
    alignas (16) std::array<double, 2 * maxTaps> tapPairs {};
    // Interleaved left/right pairs, mirrored (each pair written twice, ringPairs apart) so the
    // window of any pair's tapCount predecessors is contiguous, newest at the lowest address.
    alignas (16) std::array<double, 4 * ringPairs> history {};
    int position = 0;
};
