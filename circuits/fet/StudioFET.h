#pragma once

// Circuit 3, "KV-76": the first FET compressor model. On top of the shared FET body it
// conditions the detector's gain per mode: an 8 kHz smoothing once the all-buttons reduction
// is deep, two adaptive stages for the button combinations, and a low-frequency modulation of
// the reduction by the program's low band for short releases on continuous ratios. With all
// buttons in, the side chain gets a low boost and a high cut, the lookahead lead follows the
// detector's rise indicator, and the detector's slow bias adds reduction over seconds.

#include "FetCircuit.h"

#include <array>
#include <vector>

class StudioFET : public FetCircuit
{
public:
    StudioFET();

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    double process (float* left, float* right, const float* sideLeft, const float* sideRight,
                    int numSamples) override;

private:
    // One entry of the lookahead rings.
    struct Frame
    {
        double inL = 0.0, inR = 0.0;      // input after gain and limit
        double dryL = 0.0, dryR = 0.0;    // dry input after the oversampler-aligned delay
        double conditioned = 1.0;         // gain after conditioning
        double combined = 1.0;            // gain after the combination-mode stages
        double level = 0.0;               // detector level, linear
        double gapWeight = 0.0;
        double spike = 0.0;
    };

    double conditionGain (double uL, double uR) noexcept;

    std::vector<Frame> ring;
    std::vector<std::array<double, 2>> listenRing;

    // Rate constants.
    double c8k = 1.0, allInGrStep = 1.0, gainSmoothStep = 1.0;
    int leadNormal = 0, spikeOffset = 0;

    std::array<OnePoleFilter, 2> tiltLow120 {}, tiltLow450 {};

    // All-buttons conditioning; kept across reset.
    double allInGrDb = 0.0;
    double prevGain = 0.0;
    double allInGainSmooth = 0.0;
};
