#pragma once

// Circuit 3, "KV-76": the first FET compressor model. On top of the shared FET body it
// conditions the detector's gain per mode: an 8 kHz smoothing once the all-buttons reduction
// is deep, two adaptive stages for the button combinations, and a low-frequency modulation of
// the reduction by the program's low band for short releases on continuous ratios. With all
// buttons in, the side chain gets a low boost and a high cut, the lookahead lead follows the
// detector's rise indicator, and the detector's slow bias adds reduction over seconds.

#include "FetCircuit.h"

#include <array>

class StudioFET final : public FetCircuit
{
public:
    StudioFET();

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) override;

private:
    friend class FetCircuit; // the shared loop calls the hooks
    double conditionGain (double uL, double uR) noexcept override;
    int conditionedLead (int writeIndex) const noexcept override;
    double smoothLedGain (double e) noexcept override;
    double cellReduction (double e) const noexcept override;
    void shapeSidechain (double& cL, double& cR) noexcept override;

    // Rate constants.
    double c8k = 1.0, allInGrStep = 1.0, gainSmoothStep = 1.0;
    int leadNormal = 0, spikeOffset = 0;

    std::array<OnePoleFilter, 2> tiltLow120 {}, tiltLow450 {};

    // All-buttons conditioning; kept across reset.
    double allInGrDb = 0.0;
    double prevGain = 0.0;
    double allInGainSmooth = 0.0;
};
