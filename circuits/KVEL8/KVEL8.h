#pragma once

// Circuit 7, "KV-DST": a stereo compressor whose ratio snaps to eight steps (1 to 50, the last
// shown as "Nuke"), each with a measured gain curve. A programme-dependent detector with fast
// and slow followers, punch, averaging and hold stages drives the gain, which is applied in
// front of an oversampled character stage whose harmonics grow with the reduction. The audio
// modes "Dist 2" and "Dist 3" add second- or third-order distortion driven by `driveAmount`,
// which the slot feeds with its Character amount while an audio mode is on. Above 95 Hz the
// side-chain high-pass control turns into a presence boost of the detector signal.

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/Oversampler4xStereo.h"
#include "processor/dsp/ShortDelayLine.h"

#include <limits>

class KVEL8 : public ICompressorCircuit
{
public:
    KVEL8();

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const float* sideLeft, const float* sideRight,
                  int numSamples) override;

    void setThreshold (double dB) override;
    void setMix (double wetShare) override; // 0..1
    void setRatio (double ratio) override;  // snaps to the nearest step
    void setAttack (double ms) override;
    void setRelease (double ms) override;
    void setModeValue (double value) override; // audio mode: 0 "Off", 1 "Dist 2", 2 "Dist 3"
    void setScHighPass (double hz) override;   // above 95 Hz also a presence boost
    void setScLowPass (double hz) override;
    void setScListen (bool on) override;
    void setScExternal (bool on) override;
    double staticCurve (double inputDb) const override; // dB in, dB out
    void setStereoMode (int choiceIndex) override;      // 0 "Dual Mono" detects each channel alone
    double getMeter() const override { return meterValue; }
    double getGainReduction() const override { return -grMax; } // larger of both channels, dB
    double getGainReductionB() const override { return -grA; }  // left channel, dB
    double getGainReductionC() const override { return -grB; }  // right channel, dB
    CircuitTraits getTraits() const override;
    int getLatency() const override;

    // Drive of the audio modes, 0..1; the slot writes it directly while an audio mode is on.
    double driveAmount = 0.0;
    // Same as writing driveAmount, clamped to 0..1.
    void setDriveAmount (double amount) noexcept;

    // Derived values, for meters and tests.
    int getRatioStep() const noexcept { return ratioStep; }
    double getAttackMs() const noexcept { return attackMs; }               // ms
    double getReleaseMs() const noexcept { return releaseMs; }             // ms
    double getStageGain() const noexcept { return stageGain; }             // linear
    double getLevelOffset() const noexcept { return levelOffset; }         // dB
    double getPunch() const noexcept { return punch; }                     // dB
    double getScHighPassCorner() const noexcept { return highPassCorner; } // Hz
    bool isScHighPassActive() const noexcept { return highPassActive; }
    double getPresenceAmount() const noexcept { return presenceAmount; } // ε, 0..1
    double getDrive() const noexcept { return drive; }                   // smoothed drive, 0..1

    // Where the processor has AVX (checked at run time) process uses its encoding of the same
    // operations, with the same results; tests hold it (and its oversampler) to a narrower
    // encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx ? SimdEncoding::avx : baselineEncoding; }

private:
    void processBlock (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;
    struct Detector
    {
        double level = -140.0;              // dB, in the curve's domain
        double fast = 0.0, slow = 0.0;      // linear followers
        double average = 0.0;               // dB of reduction
        double hold = 0.0, shortHold = 0.0; // dB of reduction
        double gain = 1.0;                  // applied linear gain
        // The curve's last value, its input and ratio step: the next sample's first reading
        // meets the same input whenever the level held.
        double curveInput = std::numeric_limits<double>::quiet_NaN(), curveValue = 0.0;
        int curveStep = -1;
    };

    struct Channel
    {
        double dcState = 0.0, dcPrevious = 0.0;
        OnePoleFilter scHighPass, scLowPass;
        BiquadState presence;
        double characterState = 0.0;
    };

    // Per-sample character settings of one channel, as the character stage reads them: the
    // low-pass step, the reciprocal of the envelope level the clip reads its state against and
    // the weights of the clip, square and cube terms.
    struct Character
    {
        double poleStep = 1.0;
        double inverseLevel = 1e5;
        double clipShare = 0.0, squareShare = 0.0, cubeShare = 0.0;
    };
    // The same settings of both channels side by side (lane 0 left, lane 1 right).
    struct CharacterPair
    {
        DoublePair poleStep, inverseLevel, clipShare, squareShare, cubeShare;
    };

    struct DetectorResult
    {
        double reductionDb;
        double envelope; // linear
    };

    void recompute() noexcept;
    void updateSideChainFilters() noexcept;
    int dryDelay() const noexcept;
    double peakTerm (const Detector& d) const noexcept;
    // What the release step of a sample leaves for the level: the fall (dB of reduction) and the
    // reciprocal of the curve's slope it is divided by, when the level releases at all.
    struct Release
    {
        double peak = 0.0; // the fast-peak term
        double fall = 0.0, inverseSlope = 1.0;
        bool active = false;
    };

    DetectorResult detect (Detector& d, double x) noexcept;
    // detect for both detectors, their laws worked out side by side (the same values).
    void detectBoth (double xA, double xB, DetectorResult& a, DetectorResult& b) noexcept;
    // The stages of detect: the fast and slow followers, the release step, the reduction read
    // after it and the averaging and hold stages (inline in both).
    inline __attribute__ ((always_inline)) void followInput (Detector& d, double x) const noexcept;
    inline __attribute__ ((always_inline)) Release releaseStep (Detector& d, bool rising) noexcept;
    inline __attribute__ ((always_inline)) double releasedReduction (Detector& d, double peak) noexcept;
    inline __attribute__ ((always_inline)) bool punchActive() const noexcept;
    inline __attribute__ ((always_inline)) double finishDetect (Detector& d, double g2) const noexcept;
    // kvel8Curve (ratioStep, input), from the detector's last reading when it is the same.
    static double curveAt (Detector& d, int step, double input) noexcept;
    Character characterFor (double grDb, double gain, double envelope, double driveGain) const noexcept;
    static CharacterPair bothChannels (const Character& left, const Character& right) noexcept;
    // The character stage on the four oversampled pairs (left, right) of each sample of a
    // stretch, in place, with each sample's settings.
    void characterStages (const CharacterPair* settings, double* values, int count) noexcept;
    // Its low-pass and curve, the curve two pairs per operation (AVX); from the low-pass state,
    // which it returns as the stretch leaves it.
    KV5R_QUADS_AVX DoublePair characterCurvesQuads (const CharacterPair* settings, DoublePair lowPass, double* values, int count) noexcept;

    // Settings.
    int ratioStep = 3;
    double attackSetting = 8.0, releaseSetting = 200.0; // ms
    double mix = 1.0;
    int modeValue = 0;
    bool dualMono = false;
    double scHighPassHz = 20.0, scLowPassHz = 20000.0;
    bool scListen = false, scExternal = false;

    // Derived by recompute.
    double attackMs = 8.0, releaseMs = 200.0;
    double punch = 0.0;
    double punchInverseKnee = 2.0; // 1 / max(0.5, punch)
    double poleStepPerHz = 0.0;    // 2π / (4·rate): the character low-pass step per Hz
    double levelOffset = 6.34;
    double stageGain = 2.07;
    double holdFraction = 0.0;
    double releaseSeconds = 0.144;
    double attackCoefficient = 0.0;
    double fastUp = 0.0, fastDown = 0.0, slowUp = 0.0, slowDown = 0.0;
    double releaseCoefficient = 0.0, longReleaseCoefficient = 0.0, averageCoefficient = 0.0;
    double shortHoldUp = 0.0, shortHoldDown = 0.0, holdUp = 0.0, oneSecond = 0.0;
    double rateLimit = 0.0;     // dB per sample
    double gainSmoothing = 0.0; // pole of the applied gain
    double driveCoefficient = 0.0;
    double averageBlend = 0.0;   // share of the averaged reduction in the detector's output
    double shortHoldShare = 0.0; // share of the reduction the short hold keeps (0: none)
    double dcCoefficient = 1.0 - 31.4 / 44100.0;

    // Derived by updateSideChainFilters.
    double highPassCorner = 20.0;
    bool highPassActive = false;
    bool lowPassActive = false;
    double presenceAmount = 0.0;
    BiquadCoefficients presenceFilter;
    double presenceGain = 1.0;

    double drive = 0.0;
    double gainDrive = 0.0, heldDriveGain = 1.0; // the drive gain and the drive it was worked out at
    Detector detectors[2];
    Channel channels[2];
    Oversampler4xStereo oversampler; // both channels
    ShortDelayLine dryLeft, dryRight;
    GrMeterBallistics needle;

    bool avx = false;                         // the AVX encoding is in use
    double grMax = 0.0, grA = 0.0, grB = 0.0; // dB of reduction, 0 or more
    double meterValue = 0.0;
};
