#pragma once

// Detector and gain computer of the FET models. Once per base-rate sample it takes the linked
// side-chain level and returns the linear gain to apply (0.001..1). It works in dB: a fast peak
// envelope of the level feeds the soft-knee static curve; the reduction rises with an attack
// law whose time shrinks with the size of the step, and falls by lowering the envelope at a
// release rate that depends on the program: recent gaps in the signal, the density of
// reduction, the regularity of short runs below the envelope, bursts of release and a release
// floor per ratio set. A final smoothing (and, in the studio variant, a slow bias stage that
// builds up over seconds) gives the gain. Some program memory (gap history, bias, burst) is
// deliberately kept across reset.

#include "FetCore.h"
#include "FetCounter.h"
#include "FetModelTables.h"

#include <cstdint>

class FetDetector
{
public:
    explicit FetDetector (const FetModelTables& modelTables) noexcept;

    // Stores the rate (Hz), sets the rate constants, attack 0.2 ms and release 350 ms, then resets.
    void prepare (double newSampleRate) noexcept;
    // Clears the fast signal state; the program memory stays.
    void reset() noexcept;

    // Attack time in ms (stored as at least 0.005), derived for the current rate.
    void setAttack (double ms) noexcept;
    // Release time in ms (stored as at least 5).
    void setRelease (double ms) noexcept;

    // Written by the model before every step: a ratio set is selected without all buttons in.
    bool comboMode = false;

    // One base-rate sample: linear side-chain level, ratio value, threshold (dB), all-buttons
    // flag. Returns the linear gain to apply, 0.001..1.
    double process (double level, double ratio, double thresholdDb, bool allButtons) noexcept;

    // Attack time of the reduction for a ratio value, ms.
    double attackTime (double ratio) const noexcept;

    double getDetectorGain() const noexcept { return detectorGain; } // linear, 0.001..1
    double getReductionDb() const noexcept { return reductionDb; }   // dB of detectorGain, 0..60
    double getLevelLinear() const noexcept { return levelLinear; }   // envelope, linear
    double getGapWeight() const noexcept { return gapWeight; }       // 0..1
    double getSpike() const noexcept { return spike; }               // rise indicator 0..1
    double getBiasDb() const noexcept { return biasDb; }             // dB, 0 or more
    double getEnvelopeDb() const noexcept { return envDb; }          // dB
    double getGrDb() const noexcept { return grDb; }                 // dB, 0 or more
    double getCurveMultiplier() const noexcept { return curveMultiplier; }
    double getAttackMs() const noexcept { return attackMs; }
    double getReleaseMs() const noexcept { return releaseMs; }
    int32_t getBelowCount() const noexcept { return belowCount; }
    int32_t getBelowRun() const noexcept { return belowRun; }
    int32_t getRunSinceLong() const noexcept { return runSinceLong; }

private:
    // Everything that follows from the settings and the ratio set, rebuilt when one changes.
    struct SetCache
    {
        bool valid = false;
        double ratio = 0.0;
        bool allButtons = false;
        bool combo = false;

        int k = -1;
        FetCurveShape shape;
        double divisor = 1.0;
        double attackX = 0.0;  // envelope attack pole
        double attackTa = 1.0; // reduction attack time, ms
        double attackWa = 3.0; // its step-size scale
        double attackInvWa = 1.0 / 3.0;
        double attackRate = 0.0;      // -1 / (attackTa in samples), 0 when attackTa is not positive
        double idleReleaseCoef = 1.0; // envelope release step without reduction
        double m8 = 1.0;
        double v = 0.0;        // program weight of the release times
        double u = 0.0;        // second program weight (vintage)
        double tau1Base = 1.0; // Q/b, ms
        double a1Fixed = 0.0;  // exp(-1000/(sr·τ1)) when it does not depend on density
        double a2 = 0.0;
        double floorPerSample = 0.0; // release floor, dB per sample (0 = none)
    };

    void rebuildCache (double ratio, bool allButtons) noexcept;

    // The stages of one step, in the order process runs them. First the program memory, the
    // vintage curve multiplier, the level the curve reads, the rise indicator and punch.
    void updateProgramMemory() noexcept;
    void updateCurveMultiplier (double thresholdDb, bool allButtons) noexcept;
    void updateCurveLevel (bool softCurve) noexcept;
    void updatePunch (bool allButtons) noexcept;
    // A level above the envelope: the envelope rises, the gap and run history take the event,
    // a burst rescales the gap release and the attack hold is armed.
    void attackStep (double level, bool allButtons, bool fastMode) noexcept;
    void recordGap (int32_t gapSamples) noexcept;
    void trackRunRegularity() noexcept;
    void rescaleGapRelease (int32_t gapSamples, bool allButtons) noexcept;
    void armAttackHold (bool allButtons, bool fastMode) noexcept;
    // A level at or below it: the run counters, then (unless the attack is held) the envelope
    // falls at the program-dependent rate, limited in gapped program.
    void countReleaseRun() noexcept;
    void releaseStep (double levelDb, double thresholdDb, bool allButtons, bool fastMode) noexcept;
    double releaseRate (double curveDepthDb) noexcept; // dB of reduction released this sample
    double limitBurst (double rate, bool allButtons) noexcept;
    // The reduction follows the curve at the envelope, then the bias; the gain follows.
    void advanceAttack (double target, bool held) noexcept;
    void updateBias (bool allButtons) noexcept;
    double finishStep (double reductionDb) noexcept;

    // Burst size (dB) the gap release aims at, and the share of deep reduction in gapped program.
    double burstTarget (bool allButtons) const noexcept;
    double deepReductionShare (double weight) const noexcept;

    // The static curve for the current set at a level, with the curve multiplier. The knee's
    // soft-plus of the last two knee inputs is kept: the curve at the envelope a step ends with
    // is the curve the next step starts from.
    double curve (double levelDb, double thresholdDb, bool allButtons, double multiplier) noexcept;
    double curve (double levelDb, double thresholdDb, bool allButtons) noexcept
    {
        return curve (levelDb, thresholdDb, allButtons, curveMultiplier);
    }
    double kneeSoftPlus (double x) noexcept;
    void setEnvelopeDb (double dB) noexcept;
    double poleForMs (double ms) const noexcept;

    const FetModelTables& tables;
    const bool vintage;

    // Settings.
    double sampleRate = 44100.0;
    double attackMs = 0.2;
    double releaseMs = 350.0;

    // Derived by setAttack.
    double attackSoftness = 0.0;
    double hiAttack = 0.0;
    double followerCoef = 1.0;
    double holdDecay = 1.0;
    int32_t holdLength = 0;
    double gapMaxDecay = 1.0;
    double attackCurve = 0.0; // 1 - (max(attack, 0.02)/0.02)^(-1/1.6)
    double attackAi = 0.0;    // pole of the gap-weighted attack

    // Rate constants.
    double gapCoef = 1.0, slowEnvCoef = 1.0, riseCoef = 1.0, spikeDecay = 0.0, overshootCoef = 1.0;
    double releaseSmoothCoef = 1.0, regularityDecay = 0.0, densityRise = 1.0, densityFall = 0.0;
    double biasRise = 1.0, biasFall = 1.0, multRise = 1.0, multFall = 0.0;
    double slowRiseStep = 1.0; // 1 - exp(-1000/(20·sr))
    double fastDecay = 0.0;    // exp(-1000/(10·sr))
    double attackXNormal = 0.0, attackXButtons = 0.0;
    int32_t samples0p3ms = 0, samples0p6ms = 0, samples1ms = 0, samples1p5ms = 0, samples2ms = 0;
    int32_t samples3ms = 0, samples12ms = 0, samples22ms = 0;

    SetCache cache;

    // The last two knee inputs and their soft-plus; x[newest] is the latest one asked for. The
    // start values lie below the knee floor, so no real input matches them.
    struct SoftPlusMemo
    {
        double x[2] = { -1.0e300, -1.0e300 };
        double value[2] = { 0.0, 0.0 };
        int newest = 0;
    };
    SoftPlusMemo softPlusMemo;

    // State (see reset for what it clears).
    double envDb = -120.0;
    double envLinear = 1.0e-6; // always 10^(envDb/20)
    double grDb = 0.0;
    double releasedGrDb = 0.0;
    double detectorGain = 1.0;
    double reductionDb = 0.0;
    double levelLinear = 0.0;
    double curveLevelDb = -120.0;
    double holdPeak = 0.0;
    int32_t holdCounter = 0;
    double peakFollower = 0.0;
    double slowEnvDb = -140.0;
    double riseDb = 0.0;
    double spike = 0.0;
    int32_t punchCounter = 0;
    bool punchArmed = true;
    int32_t slowReleaseCounter = 0;
    FetCounter belowCount;
    FetCounter lastGap { FetCounter::ceiling };
    double gapWeight = 0.0;
    double density = 0.0;
    double shortGapMax = 0.0;
    FetCounter belowRun;
    bool inAttack = false;
    FetCounter prevRun { FetCounter::ceiling };
    int32_t regularCount = 0;
    double regularity = 0.0;
    FetCounter runSinceLong;
    double burst = 0.0;
    double gapReleaseScale = 1.0;
    int32_t attackHold = 0;
    double slowRelease = 0.0;
    double fastRelease = 0.0;
    double biasDb = 0.0;
    double gapJitter = 0.0;
    double gapConsistency = 1.0;
    double multIndicator = 0.0;
    double curveMultiplier = 1.0;
};
