#pragma once

// KV-160: an RMS-detecting VCA compressor with a hard-knee threshold-and-ratio gain computer.
//
// The detector averages the louder channel's squared side-chain signal over 35 ms (after a
// fixed 20 Hz high-pass and an optional high-frequency emphasis whose amount the side-chain
// high-pass control sets). The reduction follows the target almost at once (20 µs), the gain
// never falls below -60 dB, and it is applied at 4x oversampling followed by a DC blocker
// (the up- and down-sampling run as the one base-rate filter they add up to).
// The dry path is delayed by the oversampler's latency, so every mix blends aligned signals.

#include "ClassicVcaWetFilter.h"

#include "processor/dsp/EmphasisChain.h"
#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/SideChainSettings.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/Oversampler4x.h"

#include <array>

class ClassicVCA : public SideChainSettings
{
public:
    ClassicVCA();

    // Sample rate in Hz (not finite or not positive counts as 44100; clamped to 8000..768000).
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    // Processes the block in place; the needle reading (dB) is then getMeter.
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) override;

    void setMix (double wetShare) override;             // 0..1
    void setRatio (double knobValue) override;          // panel value 1..40, see ratioFromKnob
    void setScHighPass (double hz) override;            // Hz up to 2000: sets the detector emphasis
    void setScLowPass (double hz) override;             // Hz; filters the detector only below 19000
    double staticCurve (double inputDb) const override; // dB in, dB out (before makeup)
    double getGainReduction() const override;           // dB, 0 or below
    CircuitTraits getTraits() const override;
    int getLatency() const override; // samples: 23 below 60000 Hz, else 7

    double getRatio() const noexcept { return ratio; }                   // effective ratio
    double getEmphasisAmount() const noexcept { return emphasisAmount; } // 0..1
    bool isEmphasisActive() const noexcept { return emphasisL.active; }

private:
    // Reduction slope above the threshold: 1 - 1/ratio, or 1 from a ratio of 1000 up.
    double slope() const noexcept;
    void updateSideChain() noexcept;

    double ratio = 4.0;
    double ratioKnob = -1.0; // last knob value, to skip unchanged pushes
    double mix = 1.0;
    double scHighPassHz = 20.0;

    double rmsCoef = 0.0;
    double grCoef = 0.0;
    double meanSquare = 0.0;
    double gainReduction = 0.0; // dB, 0 or more

    OnePoleFilter highPassL, highPassR;
    OnePoleFilter lowPassL, lowPassR;
    EmphasisChain emphasisL, emphasisR;
    double emphasisAmount = 0.0;

    Oversampler4x oversamplerL, oversamplerR; // define the wet filter and the latency
    ClassicVcaWetFilter wetFilter;
    double dcCoef = 0.0;
    DcBlocker dcL, dcR;
    // The dry path's delay: the inputs as left/right pairs on a ring, read back the latency later.
    static constexpr int dryRingSize = 64;
    static constexpr int dryMask = dryRingSize - 1;
    alignas (16) std::array<double, 2 * dryRingSize> dryRing {};
    int dryPosition = 0;

    GrMeterBallistics needle;
};
