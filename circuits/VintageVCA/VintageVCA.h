#pragma once

// KV-4K: a VCA compressor with stepped ratio (2, 4, 10), six attack and four release positions,
// automatic release and no latency.
//
// A peak-hold envelope in dB follows the louder detector channel; the reduction is read from the
// measured curve of the selected ratio, and the hold envelope releases at a rate divided by the
// local slope of that curve, so release speed depends on how deep the compression is. Nominal
// attack and release positions map to the effective times the circuit was measured at.

#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/SideChainSettings.h"
#include "processor/dsp/OnePoleFilter.h"

class VintageVCA : public SideChainSettings
{
public:
    VintageVCA();

    // Sample rate in Hz (not finite or not positive counts as 44100; clamped to 8000..768000).
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    // Processes the block in place; the needle reading (dB) is then getMeter.
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) override;

    void setThreshold (double dB) override;     // dB; acts as -50..-10
    void setMix (double wetShare) override;     // 0..1
    void setRatio (double ratioValue) override; // snaps to 2, 4 or 10 (ties to the smaller)
    void setAttack (double ms) override;        // snaps to 0.1, 0.3, 1, 3, 10, 30 ms
    void setRelease (double ms) override;       // snaps to 100, 300, 600, 1200 ms
    void setAutoRelease (bool on) override;
    void setScHighPass (double hz) override;            // Hz, at most 500; filters above 25
    double staticCurve (double inputDb) const override; // dB in, dB out (before makeup)
    double getGainReduction() const override;           // dB, 0 or below
    CircuitTraits getTraits() const override;
    int getLatency() const override; // always 0

    // Reduction (dB) of curve row 0..2 at a curve input (dB); linear beyond +20 dB.
    static double curveAt (int row, double inputDb) noexcept;

    double getRatio() const noexcept { return ratio; }                     // 2, 4 or 10
    int getAttackIndex() const noexcept { return attackIndex; }            // 0..5
    int getReleaseIndex() const noexcept { return releaseIndex; }          // 0..3
    double getThresholdOffset() const noexcept { return thresholdOffset; } // dB

private:
    void recompute() noexcept;
    double curve (double inputDb) const noexcept { return curveAt (curveRow, inputDb); }

    // Settings.
    double ratio = 4.0;
    int attackIndex = 2;
    int releaseIndex = 2;
    double mix = 1.0;
    bool autoRelease = false;
    double scHighPassHz = 20.0;

    // Derived by recompute.
    int curveRow = 1;
    double thresholdOffset = 0.0;
    double attackCoef = 0.0, slowAttackCoef = 0.0, attackBoost = 1.0;
    bool slowAttackOn = false;
    double fastAttackCoef = 0.0, fastReleaseCoef = 0.0;
    double releaseCoef = 0.0, releaseScale = 0.5, releaseFloor = 0.0;
    double autoAttackCoef = 0.0, autoSlowCoef = 0.0, autoRiseCoef = 0.0;
    double trackCoef = 0.0, gainSmooth = 0.0;

    // Signal state.
    double holdDb = -140.0;
    double heldDb = -140.0; // the hold value heldGain belongs to
    double heldGain = 1e-7; // linear value of the hold at heldDb
    double fastEnvelope = 0.0;
    double slowAttackState = 0.0; // dB; kept across resets
    double autoState = 0.0;       // dB
    double gainState = 1.0;       // linear
    double gainReduction = 0.0;   // dB, 0 or more
    OnePoleFilter highPassL1, highPassL2, highPassR1, highPassR2;

    GrMeterBallistics needle;
};
