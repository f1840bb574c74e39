#pragma once

// Circuit 8, "KV-1B": a stereo-linked compressor on a fitted soft-knee gain computer. Three
// reduction envelopes run side by side: a programme-dependent one whose attack follows the
// attack knob and whose release accelerates over time, a slower copy of it, and a fast one with
// fixed ballistics. The attack/release select ("Fixed", "Fix./Man.", "Manual") picks among
// them with a 10 ms crossfade. A low-frequency and brightness analysis of the side chain trims
// the reduction on bass-heavy material. The gain is applied in front of an oversampled stage
// that soft-clips hot samples, followed by two DC blockers, an asymmetric soft limiter and the
// dry/wet mix. Both channels always get the same gain, keyed by the stronger side-chain channel.

#include "TT1BCurves.h"

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/Oversampler4xStereo.h"
#include "processor/dsp/ShortDelayLine.h"

class TT1B : public ICompressorCircuit
{
public:
    static constexpr int stageChunk = 32; // samples per stage-by-stage stretch

    enum ArSelect : int
    {
        fixedSelect = 0, // "Fixed"
        fixedManual = 1, // "Fix./Man."
        manualSelect = 2 // "Manual"
    };

    TT1B();

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const float* sideLeft, const float* sideRight,
                  int numSamples) override;

    void setThreshold (double dB) override;  // -60..0
    void setMix (double wetShare) override;  // 0..1
    void setRatio (double ratio) override;   // 1.5..10
    void setAttack (double ms) override;     // 0.5..300
    void setRelease (double ms) override;    // 50..10000
    void setScHighPass (double hz) override; // bypassed at 25 Hz and below
    void setScLowPass (double hz) override;  // bypassed at 19000 Hz and above
    void setScListen (bool on) override;
    void setScExternal (bool on) override;
    double staticCurve (double inputDb) const override; // dB in, dB out
    void setArSelect (int choiceIndex) override;        // see ArSelect; a change crossfades over 10 ms
    double getMeter() const override { return meterValue; }
    double getGainReduction() const override { return grOut; } // dB, 0 or below
    CircuitTraits getTraits() const override;
    int getLatency() const override;

    // Knob positions (0..1) and envelopes (dB of reduction), for meters and tests.
    double getAttackPosition() const noexcept { return attackPosition; }
    double getReleasePosition() const noexcept { return releasePosition; }
    double getProgramReduction() const noexcept { return programG; }
    double getManualReduction() const noexcept { return manualM; }
    double getFixedReduction() const noexcept { return fixedF; }
    // Weight of the low-frequency trim for the present selection.
    double getTrimWeight() const noexcept { return arSelect == fixedSelect ? 18.6024 : lowFrequencyWeight; }

    // Where the processor has AVX (checked at run time) process uses its encoding of the same
    // operations, and where it also has AVX2 the stretch's memoryless stages run four samples at
    // a time, with the same results; tests hold it (and its oversampler) to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx2 ? SimdEncoding::avx2 : (avx ? SimdEncoding::avx : baselineEncoding); }

private:
    void processBlock (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;
    void updateTiming() noexcept;
    void updateRateCoefficients() noexcept;
    void updateSideChainFilters() noexcept;
    int dryDelay() const noexcept;
    double selected (int selection) const noexcept;
    // The low-frequency trim of the reductions of two samples (one per lane), given the
    // brightness analysis (the high band's and the whole signal's mean square) and the
    // low-frequency ratio of each.
    // (V: DoublePair or DoubleQuad, two or four samples.)
    template <typename V>
    static V lowFrequencyTrim (V reduction, double weight, V high, V all, V ratio) noexcept;
    // Slots of a stretch's arrays: three more than its samples, for the last pair or quad.
    static constexpr int stageSlots = stageChunk + 3;
    // What the envelope loop reads of each sample of a stretch.
    struct DetectorTerms
    {
        double level[stageSlots], fastLevel[stageSlots]; // the two detectors, linear
        double g1[stageSlots], g2[stageSlots];           // their reductions on the curve, dB
        double attackTime[stageSlots], attackStep[stageSlots], fixedStep[stageSlots];
        double lowPeak[stageSlots], lowBand5[stageSlots], lowBandV[stageSlots];
    };
    // The key's detector levels and its low-frequency and brightness analysis, one sample.
    void analyseKey (double s, double* level, double* fastLevel) noexcept;
    // Of samples k and k + 1 (or k .. k + 3): the curve's reductions from the two detector
    // levels, and the attack time and step of the programme envelope and the step of the fixed
    // one, taken should the envelope attack there.
    template <typename V>
    void curveReductions (DetectorTerms& t, int k) const noexcept;
    template <typename V>
    void programAttackSteps (DetectorTerms& t, int k) const noexcept;
    template <typename V>
    void fixedAttackSteps (DetectorTerms& t, int k) const noexcept;
    // The three of a stretch, a loop each so the samples overlap; then after the envelopes the
    // low-frequency ratio (into analysis[2]) and lowFrequencyTrim of the reductions (in place),
    // and fastDbToGain of the gains in place. The Quads forms run them four samples at a time
    // with AVX2 (the same bits).
    template <typename V>
    void detectorTermsStretch (DetectorTerms& t, int count) const noexcept;
    template <typename V>
    static void lowFrequencyTrimStretch (DetectorTerms& t, double* reductions, double* const* analysis, double weight, int count) noexcept;
    template <typename V>
    static void dbToGainStretch (double* gains, int count) noexcept;
    KV5R_QUADS_AVX2 void detectorTermsQuads (DetectorTerms& t, int count) const noexcept;
    KV5R_QUADS_AVX2 static void lowFrequencyTrimQuads (DetectorTerms& t, double* reductions, double* const* analysis, double weight,
                                                       int count) noexcept;
    KV5R_QUADS_AVX2 static void dbToGainQuads (double* gains, int count) noexcept;
    // The three envelopes and the low band's smoothing, sample k.
    void updateEnvelopes (const DetectorTerms& t, int k) noexcept;
    // A stretch of up to 32 samples of both channels (left and right of each sample side by
    // side), the gain applied, through the oversampled stage, the DC blockers and the soft limit.
    void outputStage (const double* driven, double* wet, int count) noexcept;

    // Settings.
    double ratio = 4.0;
    double attack = 10.0;   // ms
    double release = 300.0; // ms
    double mix = 1.0;
    int arSelect = manualSelect;
    int previousSelect = manualSelect;
    double selectFade = 1.0; // crossfade position 0..1
    double scHighPassHz = 20.0, scLowPassHz = 20000.0;
    bool scListen = false, scExternal = false;

    // Derived from the settings.
    TT1BCurve curve;
    double attackPosition = 0.0, releasePosition = 0.0;
    double lowFrequencyWeight = 0.0;                             // kLF
    double attackExponent = 0.0;                                 // e1
    double attackFactor = 0.0;                                   // fA, s
    double curveShare = 1.0;                                     // q
    double floorOffset = 0.0;                                    // O, dB
    double rateBase = 0.0, growthBase = 0.0, rateExponent = 0.0; // R7, R30, E8
    double releasePeakCoefficient = 0.0;
    bool scHighPassActive = false, scLowPassActive = false;

    // Rate-dependent coefficients.
    double fastUp = 0.0, fastDown = 0.0, lowBand = 0.0, meanSquareCoefficient = 0.0;
    double lowPeakDecay = 0.0;
    BiquadCoefficients brightness;
    double dc1Pole = 0.0, dc2Pole = 0.0, postCoefficient = 0.0, selectStep = 0.0;
    double samplePeriod = 1.0 / 44100.0; // s

    // Envelopes.
    double programG = 0.0, attackTime = 0.01;
    double releaseClock = 0.0;
    bool releaseStarted = false;
    double releaseRateA = 0.0, releaseRateB = 0.0;
    double releasePeak = 0.0;
    double manualM = 0.0;
    double fixedF = 0.0, fixedU0 = 1.0, fixedBeta = 0.0;
    double fixedInverseU0 = 1.0, fixedInverseAlpha = 0.0; // 1/U0, 1/alpha (1/s)
    bool fixedReleaseStarted = false;
    double fastPeak = 0.0;

    // Side-chain analysis.
    OnePoleFilter scHighPass, scLowPass, scHighPass5;
    double lowPeak = 0.0, lowBand5 = 0.0, lowBandV = 0.0;
    BiquadState bright1, bright2;
    double meanAll = 0.0, meanHigh = 0.0;

    // Audio path of both channels: the oversampled stage's smoothing and the two DC blockers
    // (as DcBlocker).
    DoublePair post, dc1In, dc1Out, dc2In, dc2Out;
    Oversampler4xStereo oversampler; // both channels
    ShortDelayLine dryLeft, dryRight;
    GrMeterBallistics needle;

    bool avx = false;   // the AVX encoding is in use
    bool avx2 = false;  // and the stretch's memoryless stages four samples at a time, with AVX2
    double grOut = 0.0; // dB, 0 or below
    double meterValue = 0.0;
};
