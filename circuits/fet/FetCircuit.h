#pragma once

// Common body of the two FET compressor models: a stereo-linked peak compressor whose gain is
// applied at the base rate to a slightly delayed signal, which then passes, four times
// oversampled, through the nonlinear FET gain cell. This class holds the settings and the
// interface behaviour both models share (ratio sets, static curve, side-chain tilt, level
// compensation, meters, latency); each model adds its own gain conditioning and per-sample
// processing. Latency is (n - 1) + the oversampler's, n being 1 ms of lookahead.

#include "FetCore.h"
#include "FetDetector.h"
#include "FetGainCell.h"
#include "FetModelTables.h"
#include "FetSidechain.h"

#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/Oversampler4xStereo.h"
#include "processor/dsp/ShortDelayLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

class FetCircuit : public ICompressorCircuit
{
public:
    void setThreshold (double dB) override;     // dB
    void setMakeup (double dB) override;        // dB
    void setMix (double wetShare) override;     // 0..1
    void setRatio (double ratioValue) override; // 1 or more; 20.5..38 selects a button set
    void setAttack (double ms) override;        // 0.02..0.8 ms
    void setRelease (double ms) override;       // 40..5000 ms
    void setModeValue (double value) override;  // drive of the gain cell, 0..3
    void setScHighPass (double hz) override;    // side-chain tilt, 20..2000 Hz
    void setScLowPass (double hz) override;     // 20..20000 Hz
    void setScListen (bool on) override;
    void setScExternal (bool on) override;
    double staticCurve (double inputDb) const override; // dB in, dB out before makeup
    void setAllButtonsIn (bool on) override;
    void setLevelCompensation (bool on) override;
    double getMeter() const override { return meterValue; }       // dB, 0 or below
    double getGainReduction() const override { return lastGrDb; } // dB, 0 or below
    CircuitTraits getTraits() const override { return circuitTraitsFor (tables.circuitIndex); }
    int getLatency() const override; // samples

    // Read-only views for the editor, tests and benchmarks.
    const FetRatioSet& getRatioSet() const noexcept { return ratioSet; }
    const FetDetector& getDetector() const noexcept { return detector; }
    const FetSidechain& getSidechain() const noexcept { return sidechain; }
    double getRatio() const noexcept { return ratio; }
    double getThreshold() const noexcept { return threshold; }
    double getMakeupGain() const noexcept { return makeup; }
    double getLevelCompFactor() const noexcept { return levelCompFactor; }
    double getAttackShape() const noexcept { return attackShape; }
    int getLookaheadLength() const noexcept { return lookahead; }
    double getLowFrequencyModulationDb() const noexcept { return lfModDb; } // dB

protected:
    explicit FetCircuit (const FetModelTables& modelTables);

    // One entry of the lookahead rings.
    struct Frame
    {
        double inL = 0.0, inR = 0.0;   // input after gain and limit
        double dryL = 0.0, dryR = 0.0; // dry input after the oversampler-aligned delay
        double conditioned = 1.0;      // gain after conditioning
        double combined = 1.0;         // gain after the combination-mode stages
        double level = 0.0;            // detector level, linear
        double gapWeight = 0.0;
        double spike = 0.0; // the detector's rise indicator
    };

    // Model hooks of the per-sample loop, in the order it calls them.
    // The detector's gain after the model's all-buttons smoothing and conditionModes; uL, uR
    // are the input after input gain, before the limit.
    virtual double conditionGain (double uL, double uR) noexcept = 0;
    // How far (samples, before the limit to the ring) the conditioned gain leads the audio
    // outside the combination stages, for the frame just written at writeIndex.
    virtual int conditionedLead (int writeIndex) const noexcept = 0;
    // The led gain after any further smoothing of the model.
    virtual double smoothLedGain (double e) noexcept { return e; }
    // The reduction 1 - gain the cell sees.
    virtual double cellReduction (double e) const noexcept { return 1.0 - e; }
    // The cell's base-rate output hL, hR before the DC blocker, at gain e.
    virtual void shapeCellOutput (double e, double& hL, double& hR) noexcept {}
    // The filtered side-chain pair before the detector.
    virtual void shapeSidechain (double& cL, double& cR) noexcept {}

    // The ring entry i places after the write index, wrapped.
    const Frame& ringAhead (int writeIndex, int i) const noexcept
    {
        const int n = lookahead;
        const int k = writeIndex + std::min (i, n - 1) + 1;
        return ring[(size_t) (k >= n ? k - n : k)];
    }

    // The per-sample loop both models share (FetCircuitLoop.h); each model's process runs it
    // with itself, so the model's differences are the hooks above, called without a virtual call.
    template <typename Model>
    void processSamples (Model& model, float* left, float* right, const float* sideLeft, const float* sideRight,
                         int numSamples) noexcept;

    // Shared part of prepare: rate, oversampler, coefficients, detector, meter, lookahead rings.
    void prepareCommon (double newSampleRate);
    // Shared part of reset.
    void resetCommon() noexcept;
    // Recomputes everything that follows from ratio and allButtonsIn.
    void updateRatio() noexcept;
    void updateSidechainFilters() noexcept;
    void pushCellConfig() noexcept;

    // Gain-path value of one input sample: times inputGain, non-finite as 0, limited to ±10.
    double gainPathInput (float sample) const noexcept
    {
        const double v = (double) sample * inputGain;
        return std::isfinite (v) ? std::clamp (v, -10.0, 10.0) : 0.0;
    }
    // An external side-chain sample: non-finite as 0, limited so its square cannot overflow.
    static double sidechainInput (float sample) noexcept
    {
        const double v = (double) sample;
        return std::isfinite (v) ? std::clamp (v, -1000.0, 1000.0) : 0.0;
    }
    // Detector level of a filtered side-chain pair, updating the mean square.
    double detectorLevel (double cL, double cR) noexcept
    {
        double c = std::max (std::abs (cL), std::abs (cR));
        const double q = meanSquare.process (c * c);
        if (allButtonsIn)
            c = std::min (c, 2.0 * std::sqrt (std::max (q, 0.0)));
        return c;
    }
    // DC blocker of one channel.
    double dcBlock (int channel, double h) noexcept { return dcState[(size_t) channel].process (h, dcPole); }
    // Final output value of one wet sample against its aligned dry sample.
    float finishOutput (double wet, double dry) const noexcept
    {
        double out = (std::min (std::max (wet * makeup * ratioSet.setTrim, -10.0), 10.0) * levelCompFactor - dry) * mix + dry;
        if (! std::isfinite (out))
            out = 0.0;
        return (float) std::clamp (out, -10.0, 10.0);
    }
    static float finishListen (double value) noexcept
    {
        return std::isfinite (value) ? (float) std::clamp (value, -10.0, 10.0) : 0.0f;
    }
    // Meters at the end of a block of count samples.
    void finishBlock (int count) noexcept;

    // The combination-mode stages are in use: a button combination with a smoother time.
    bool usesFastStages() const noexcept { return ratioSet.comboMode && ratioSet.fastCoef < 1.0; }
    // Mode-dependent conditioning of the gain e (after the model's all-buttons smoothing):
    // the two adaptive stages of a button combination, or the low-frequency modulation of a
    // continuous ratio driven by the mid signal uL, uR (after input gain, before the limit).
    // Writes conditionedGain and returns the gain for the combination ring.
    double conditionModes (double e, double uL, double uR) noexcept;

    const FetModelTables& tables;

    // Settings.
    double ratio = 4.0;
    double mix = 1.0;
    double cellDrive = 1.0;
    bool allButtonsIn = false;
    bool scListen = false;
    bool scExternal = false;
    double scHighPassHz = 20.0;
    double scLowPassHz = 20000.0;
    bool levelCompensation = false;
    double levelCompFactor = 1.0;
    double lfAttackMs = 0.03;
    double attackShape = 1.0;
    double lfReleaseMs = 345.0;
    double lfAttackWeight = 0.0; // attack's share in the low-frequency modulation, 0..1
    double lfModAmount = 0.0;    // strength of the low-frequency modulation, 0 (off) .. 3

    FetRatioSet ratioSet;

    // Signal path.
    Oversampler4xStereo oversampler;
    std::array<ShortDelayLine, 2> dryDelays;
    FetDetector detector;
    FetGainCell cell;
    FetSidechain sidechain;
    OnePoleFilter meanSquare;
    GrMeterBallistics meter;

    std::array<DcBlocker, 2> dcState {};
    double dcPole = 1.0 - 31.4 / 44100.0;

    int lookahead = 44; // n, samples
    int ringIndex = 0;  // write index of the lookahead rings
    std::vector<Frame> ring;
    std::vector<std::array<double, 2>> listenRing;
    bool prepared = false;

    double lastGrDb = 0.0;
    double meterValue = 0.0;

    // Gain conditioning shared by both models. Reset clears the mid-signal states, lfModDb
    // and conditionedGain; the combination stages keep their memory.
    double conditionedGain = 1.0;
    double fast1Db = 0.0, fast2Db = 0.0;
    bool fastPending = false; // the stages start from fastPendingGain when they come into use
    double fastPendingGain = 1.0;
    double midLow1 = 0.0, midLow2 = 0.0;
    double midEnv = 0.0001;
    double lfRatioAvg = 0.35;
    double lfModDb = 0.0;
    double c180 = 1.0, lfRatioStep = 1.0, lfModStep = 1.0;

private:
    void configureMeter() noexcept;
    void updateLevelCompFactor() noexcept;
};
