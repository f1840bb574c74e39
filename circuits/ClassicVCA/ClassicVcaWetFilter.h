#pragma once

// The KV-160's wet path between its gain and its DC blocker: 4x interpolation straight into 4x
// decimation, with nothing at the oversampled rate in between. Together the two filters are
// one linear, time-invariant filter at the base rate, so this runs that filter directly: its
// impulse response is taken from the oversampler itself whenever the oversampler is prepared,
// and both channels run through it side by side. Same response and latency as the oversampler
// pair; only the rounding of the sums differs. Fixed size, nothing allocates.

#include "processor/dsp/Oversampler4x.h"

#include <array>

class ClassicVcaWetFilter
{
public:
    // Long enough for the oversampler's long filter set (48 base-rate taps) with room to spare.
    static constexpr int maxTaps = 64;

    // Takes the base-rate impulse response of up- then down-sampling through a copy of the
    // prepared oversampler, then clears the history.
    void design (const Oversampler4x& prepared) noexcept;
    void reset() noexcept;

    // One base-rate sample of each channel in, one of each out.
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    int getTapCount() const noexcept { return tapCount; }

private:
    int tapCount = 1;
    std::array<double, maxTaps> taps {};
    // Interleaved left/right pairs, mirrored (each pair written twice, maxTaps apart) so the
    // window of the newest tapCount pairs is always contiguous.
    alignas (16) std::array<double, 4 * maxTaps> history {};
    int position = 0;
};
