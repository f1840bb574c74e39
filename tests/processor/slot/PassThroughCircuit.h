#pragma once

// A test circuit that passes audio through unchanged (non-finite samples become 0, as every
// model does), reports the traits row of its index and a latency of 0. Tests derive from it
// to give a circuit one property of their choosing.

#include "processor/dsp/ICompressorCircuit.h"

#include <algorithm>
#include <cmath>

template <int circuitIndex>
class PassThroughCircuit : public ICompressorCircuit
{
public:
    void prepare (double newSampleRate, int) override
    {
        sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
        reset();
    }
    void reset() override {}
    void process (float* left, float* right, const float*, const float*, int numSamples) override
    {
        if (left == nullptr || right == nullptr)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (left[i]))
                left[i] = 0.0f;
            if (! std::isfinite (right[i]))
                right[i] = 0.0f;
        }
    }
    void setMix (double wetShare) override
    {
        if (std::isfinite (wetShare))
            mix = std::clamp (wetShare, 0.0, 1.0);
    }
    void setScHighPass (double hz) override { scHighPassHz = hz; }
    void setScLowPass (double hz) override { scLowPassHz = hz; }
    void setScListen (bool on) override { scListen = on; }
    void setScExternal (bool on) override { scExternal = on; }
    double staticCurve (double inputDb) const override { return inputDb; } // no reduction
    double getMeter() const override { return 0.0; }
    double getGainReduction() const override { return 0.0; }
    CircuitTraits getTraits() const override { return circuitTraitsFor (circuitIndex); }
    int getLatency() const override { return 0; }

protected:
    double mix = 1.0;
    double scHighPassHz = 20.0;
    double scLowPassHz = 20000.0;
    bool scListen = false;
    bool scExternal = false;
};
