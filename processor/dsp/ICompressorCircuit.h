#pragma once

// The interface between a compressor slot and a circuit model. A slot owns one instance of
// every model and talks to the selected one only through these operations: it prepares and
// resets the circuit, hands it stereo blocks to process in place, pushes every control value
// in natural units (dB, ms, Hz, 0..1) and reads back meters, gain reduction, the static curve,
// the front-panel traits and the latency.
//
// Contract for every model:
//  - a setter may be called at any time (before or after prepare, in any order, every
//    sub-block) and takes effect from the next processed sample; it clamps to the model's range;
//  - setters called before the first prepare derive coefficients for 44100 Hz;
//  - memory is allocated only in prepare; process, setters and getters allocate nothing;
//  - a non-finite input or side-chain sample counts as 0, a non-finite output sample is
//    written as 0, and no call ever fails;
//  - arithmetic is in double precision per sample, buffers cross as 32-bit floats.
//
// The virtual operations keep the order below (the models and their tests follow it).

#include "CircuitRegistry.h" // the traits record, and each model's row of it

#include <cmath>

class ICompressorCircuit
{
public:
    virtual ~ICompressorCircuit() = default;

    // Stores the rate, sizes buffers, derives rate-dependent coefficients, then resets.
    virtual void prepare (double newSampleRate, int maximumBlockSize) = 0;
    // Clears all signal state (envelopes, filters, delay lines, meter dynamics); keeps settings.
    virtual void reset() = 0;
    // Processes a stereo block in place; either side-chain pointer may be null. The meters
    // (getMeter, getGainReduction) read the state after the block.
    virtual void process (float* left, float* right,
                          const float* sideLeft, const float* sideRight,
                          int numSamples) = 0;

    // Common behaviour; a non-finite argument leaves the setting as it was.
    virtual void setInputGain (double dB)
    {
        if (std::isfinite (dB)) inputGain = dbToGain (dB);
    }
    virtual void setThreshold (double dB)
    {
        if (std::isfinite (dB)) threshold = dB;
    }
    virtual void setMakeup (double dB)
    {
        if (std::isfinite (dB)) makeup = dbToGain (dB);
    }
    virtual void setMix (double wetShare) = 0; // 0..1
    virtual void setRatio (double ratioParameterValue) {}
    virtual void setKnee (double knee01) {}
    virtual void setDcThreshold (double knobPosition) {}
    virtual void setDcThresholdB (double knobPosition) {}
    virtual void setAttack (double ms) {}
    virtual void setRelease (double ms) {}
    virtual void setAutoRelease (bool on) {}
    virtual void setModeValue (double value) {}
    virtual void setScHighPass (double hz) = 0;
    virtual void setScLowPass (double hz) = 0;
    // Output the side-chain signal instead of the processed audio.
    virtual void setScListen (bool on) = 0;
    // Key the detector from the side-chain buffers.
    virtual void setScExternal (bool on) = 0;
    // Steady output level of the gain computer (dB, before makeup) for a steady input level (dB).
    virtual double staticCurve (double inputDb) const = 0;
    virtual void setOptoMode (bool limit) {}
    virtual void setAllButtonsIn (bool on) {}
    virtual void setTimeConstant (int oneToSix) {}
    virtual void setStereoMode (int choiceIndex) {}
    virtual void setArSelect (int choiceIndex) {}
    virtual void setThresholdB (double dB) {}
    virtual void setTimeConstantB (int oneToSix) {}
    virtual void setMakeupB (double dB) {}
    virtual void setCtrlLink (bool on) {}
    // True unless the state asks for the legacy FET output level.
    virtual void setLevelCompensation (bool on) {}
    // Needle reading, dB, 0 or below.
    virtual double getMeter() const = 0;
    // Present gain reduction, dB, 0 or below.
    virtual double getGainReduction() const = 0;
    // Gain reduction of the first and second rail, dB, 0 or below.
    virtual double getGainReductionB() const { return getGainReduction(); }
    virtual double getGainReductionC() const { return getGainReduction(); }
    virtual CircuitTraits getTraits() const = 0;
    // Delay of the processed audio against the input, whole samples.
    virtual int getLatency() const = 0;

    double getSampleRate() const noexcept { return sampleRate; }
    double getInputGain() const noexcept { return inputGain; }

protected:
    static double dbToGain (double dB) noexcept { return std::pow (10.0, dB / 20.0); }

    // The rate a model prepares for: 44100 Hz for a non-finite or non-positive rate, at most
    // 768 kHz, and at least minimumRate (a model whose rings need a few samples sets it).
    static double usableSampleRate (double rate, double minimumRate = 0.0) noexcept
    {
        if (! std::isfinite (rate) || ! (rate > 0.0))
            return 44100.0;
        return rate < minimumRate ? minimumRate : (rate > 768000.0 ? 768000.0 : rate);
    }

    // An output sample: 0 for a non-finite value, a finite one beyond the float range as the
    // float limit.
    static float toOutputSample (double y) noexcept
    {
        constexpr double limit = 3.4028234663852886e38; // the largest float
        if (! std::isfinite (y))
            return 0.0f;
        return (float) (y < -limit ? -limit : (y > limit ? limit : y));
    }

    // Written by prepare and by the common setter behaviour above.
    double sampleRate = 44100.0;
    double inputGain = 1.0;   // linear factor
    double threshold = -30.0; // dB
    double makeup = 1.0;      // linear factor
};
