#pragma once

// Circuit 6, "KV-670": a two-channel variable-mu compressor. Each side (A, B) applies its gain
// in front of an oversampled tube stage whose distortion grows with the reduction, followed by a
// DC blocker, presence and low-frequency colouring, a low shelf and a treble roll-off. Each side
// detects its own side chain with one of six time constants and an exponential soft-knee gain
// computer shaped by its DC-threshold trim. The stereo modes pick left/right or mid/side
// channels and independent or shared detection; the link switch makes side B follow side A.
//
// Every member has a fixed size, so a running instance can be copied as a whole value (the
// slot's time-constant crossfade copies it into a spare) without allocating.

#include "KV670GainComputer.h"

#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/SideChainSettings.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/Oversampler4xStereo.h"
#include "processor/dsp/ShortDelayLine.h"

class KV670 : public SideChainSettings
{
public:
    enum StereoMode : int
    {
        dualMono = 0,
        linkedLR = 1,
        dualMS = 2,
        linkedMS = 3
    };

    KV670();
    KV670 (const KV670&) = default;
    KV670& operator= (const KV670&) = default;
    ~KV670() override = default;

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const float* sideLeft, const float* sideRight,
                  int numSamples) override;

    void setMix (double wetShare) override;              // 0..1
    void setDcThreshold (double knobPosition) override;  // side A trim, 0..1
    void setDcThresholdB (double knobPosition) override; // side B trim, 0..1
    void setModeValue (double value) override;           // character amount 0..3
    void setScHighPass (double hz) override;             // at most 500 Hz
    double staticCurve (double inputDb) const override;  // side A's curve, dB in, dB out
    void setTimeConstant (int oneToSix) override;
    void setStereoMode (int choiceIndex) override; // 0..3, see StereoMode
    void setThresholdB (double dB) override;
    void setTimeConstantB (int oneToSix) override;
    void setMakeupB (double dB) override;
    void setCtrlLink (bool on) override;                           // side B follows side A
    double getGainReduction() const override { return grAverage; } // mean of both sides, dB
    double getGainReductionB() const override { return grA; }      // side A, dB
    double getGainReductionC() const override { return grB; }      // side B, dB
    CircuitTraits getTraits() const override;
    int getLatency() const override;

    // Trim-derived curve values of each side (threshold offset, knee, scale).
    KV670Trim getTrimA() const noexcept { return trimA; }
    KV670Trim getTrimB() const noexcept { return trimB; }

    // Where the processor has AVX (checked at run time) process uses its encoding of the same
    // operations, with the same results, and where it has AVX2 too, some stages take two
    // samples per operation (again the same operations per value); tests hold it (and its
    // oversampler) to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx2 ? SimdEncoding::avx2 : (avx ? SimdEncoding::avx : baselineEncoding); }

private:
    void processBlock (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;
    // Signal state of one side.
    struct Channel
    {
        double dcState = 0.0;
        double dcPrevious = 0.0;
        OnePoleFilter scHighPass1, scHighPass2, scHighPass23;
        OnePoleFilter presence1, presence2;
        OnePoleFilter low1, low2, low3;
        double lowHold = 0.0;
        OnePoleFilter lowHighPass;
        OnePoleFilter lowShelf;
        OnePoleFilter treble;
        OnePoleFilter meanSquare;
        KV670Envelope envelope;                       // detector level
        double gain = 1.0;                            // applied to the next input sample
        double hold1 = 0.0, hold2 = 0.0, hold3 = 0.0; // dB of held reduction (time constants 5, 6)
    };

    void updateCoefficients() noexcept;
    void updateSideChainHighPass() noexcept;
    int dryDelay() const noexcept;
    double holdReduction (Channel& channel, int timeConstantIndex, double grDb) const noexcept;
    // The detector timings of both sides and side B's level scale for the settings in use,
    // worked out again only when those settings or the rate change.
    void updateDetectorTimings (int nA, int nB, bool linked, double thresholdBInUse) noexcept;

    // Settings.
    double dcThreshold = 0.861;
    double dcThresholdB = 0.861;
    double thresholdB = -30.0; // dB
    double makeupB = 1.0;      // linear
    int timeConstant = 1;
    int timeConstantB = 1;
    int stereoMode = linkedLR;
    bool ctrlLink = true;
    double mix = 1.0;
    double modeValue = 1.0;
    double scHighPassHz = 20.0;

    KV670Trim trimA, trimB;

    // Rate-dependent coefficients.
    double dcCoefficient = 1.0 - 31.4 / 44100.0;
    double lowHoldDecay = 1.0;
    double holdC312 = 0.0, holdC2140 = 0.0, holdC3410 = 0.0, holdC800 = 0.0;
    double holdC1300 = 0.0, holdC5500 = 0.0, holdC5000 = 0.0, holdC14000 = 0.0;

    struct DetectorTimings
    {
        int nA = -1, nB = -1;
        bool linked = false;
        double sampleRate = 0.0, threshold = 0.0, thresholdB = 0.0;
        KV670DetectorTiming a, b;
        double levelScaleB = 1.0;
    };
    DetectorTimings timings;

    Channel channelA, channelB;
    Oversampler4xStereo oversampler; // side A in the left lane, side B in the right
    ShortDelayLine dryLeft, dryRight;
    GrMeterBallistics needle;

    bool avx = false;                             // the AVX encoding is in use
    bool avx2 = false;                            // and AVX2's four-lane stages
    double grAverage = 0.0, grA = 0.0, grB = 0.0; // dB, 0 or below
};
