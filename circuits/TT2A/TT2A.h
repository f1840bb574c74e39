#pragma once

// KV-2A: an optical-cell leveling amplifier with a peak-reduction control, a gain control and a
// compress/limit switch.
//
// A filtered RMS-like side chain, 1.6 ms ahead of the audio, drives a model of the optical cell
// (fast and slow parts, program-dependent attack and release, a memory of recent compression).
// The gain is applied at 4x oversampling through a gentle level-dependent waveshaper, then a DC
// blocker, a fixed 9 kHz lift, an asymmetric output limiter and the dry/wet blend. The dry path
// is delayed by the lookahead and the oversampler, so the blend is time-aligned.

#include "TT2AOpticalCell.h"
#include "TT2ASideChain.h"
#include "TT2AWaveshaper.h"

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/SideChainSettings.h"
#include "processor/dsp/Oversampler4xStereo.h"

#include <vector>

class TT2A : public SideChainSettings
{
public:
    TT2A();

    // Sample rate in Hz (not finite or not positive counts as 44100; clamped to 8000..768000);
    // sizes the lookahead rings, then resets.
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    // Processes the block in place; the needle reading (dB) is then getMeter.
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) override;

    void setThreshold (double dB) override;             // peak reduction, dB, -60..0
    void setMix (double wetShare) override;             // 0..1
    void setOptoMode (bool limit) override;             // true: limit curve
    void setScHighPass (double hz) override;            // Hz up to 2000: depth of the low-mid cut
    double staticCurve (double inputDb) const override; // dB in, dB out (before makeup)
    double getGainReduction() const override;           // dB, 0 or below
    CircuitTraits getTraits() const override;
    int getLatency() const override; // samples: lookahead + 22 below 60000 Hz, else + 6

    int getLookahead() const noexcept { return lookahead; }            // samples
    double getCellOutput() const noexcept { return cell.getOutput(); } // dB of reduction
    bool isSideChainCutActive() const noexcept { return sideChain.isCutActive(); }

    // Where the processor has AVX (checked at run time) process uses its encoding of the same
    // operations, with the same results, and where it has AVX2 the side chain's turn-down and the
    // cell's conversions run four lanes wide; tests hold it (its parts and its oversampler) to a
    // narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx2 ? SimdEncoding::avx2 : (avx ? SimdEncoding::avx : baselineEncoding); }

private:
    void processBlock (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;
    void updateSideChainCut() noexcept;
    // The cell and its two gain smoothers over a stretch of targets, the gains in dB out; out of
    // line in each encoding, so their serial loop has the registers to itself.
    void cellStretch (const double* target, double* gain, int count) noexcept;
    void cellStretchAvx (const double* target, double* gain, int count) noexcept;
    inline __attribute__ ((always_inline)) void cellStretchBody (const double* target, double* gain, int count) noexcept;

    // Settings.
    double mix = 1.0;
    bool limitMode = false;
    double scHighPassHz = 20.0;

    // Rings of both channels. The scaled input and the listen signal wait the lookahead (less
    // one sample) in rings of lookahead entries at one position; the raw input waits as long and
    // then the oversampler's latency for the dry path, in one ring of its own.
    int lookahead = 1;
    std::vector<DoublePair> scaledRing, listenRing, dryRing;
    int ringPosition = 0;
    int dryPosition = 0;

    TT2ASideChain sideChain; // both channels
    TT2AOpticalCell cell;
    double gainSmoothA = 0.0, gainSmoothB = 0.0; // dB
    double gainCoef = 0.0;

    TT2AWaveshaper shaper;
    Oversampler4xStereo oversampler;
    // DC blocker and output shelf states of both channels (as DcBlocker and BiquadState).
    double dcCoef = 0.0;
    DoublePair dcIn, dcOut;
    BiquadCoefficients outputShelf;
    DoublePair shelfState1, shelfState2;

    bool avx = false;           // the AVX encoding is in use
    bool avx2 = false;          // and AVX2's four-lane stages
    double gainReduction = 0.0; // dB, 0 or below
    GrMeterBallistics needle;
};
