#pragma once

// Circuit 4, "KV-76B": the second FET compressor model, the same structure as StudioFET with
// its own measured tables and these differences: the all-buttons smoothing corner slides from
// 8 kHz down to 700 Hz at very deep short-term reduction, the gain leads the audio by fixed
// amounts, the detector has no bias stage, and with all buttons in a mid-band dip (300 Hz to
// 2.5 kHz) follows the gain cell instead of a side-chain tilt.

#include "FetCircuit.h"

#include <array>

class VintageFET final : public FetCircuit
{
public:
    VintageFET();

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) override;

private:
    friend class FetCircuit; // the shared loop calls the hooks
    double conditionGain (double uL, double uR) noexcept override;
    int conditionedLead (int writeIndex) const noexcept override;
    void shapeCellOutput (double e, double& hL, double& hR) noexcept override;

    // Rate constants.
    double c8k = 1.0, c700 = 1.0, allInGrStep = 1.0, allIn5msStep = 1.0;
    int leadNormal = 0, leadAllButtons = 0;
    double dipDepth = 0.0; // 1 - 10^(-0.04)

    // Mid dip after the cell, per channel; kept across reset.
    std::array<OnePoleFilter, 2> dipLow2500 {}, dipLow300 {};

    // All-buttons conditioning; kept across reset.
    double allInGrDb = 0.0;
    double allInGr5Db = 0.0;
    double prevGain = 0.0;
};
