// The FET detector on constant levels: silence, a step above threshold, release per ratio set,
// held attack, the bias stage and long silence.

#include "circuits/fet/FetDetector.h"
#include "circuits/fet/FetSharedTables.h"
#include "circuits/fet/StudioFETTables.h"
#include "circuits/fet/VintageFETTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sr = 48000.0;
constexpr double thresholdDb = -30.0;
const double stepLevel = std::pow (10.0, (thresholdDb + 20.0) / 20.0); // 20 dB over threshold

int samplesFor (double seconds) { return (int) std::ceil (seconds * sr); }

// Runs a constant level for a number of samples; returns the largest gain seen.
double runLevel (FetDetector& d, double level, int samples, double ratio, bool allButtons, bool combo)
{
    double maxGain = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        d.comboMode = combo;
        maxGain = std::max (maxGain, d.process (level, ratio, thresholdDb, allButtons));
    }
    return maxGain;
}

// Samples after the level drops to silence until the reduction is below 1 dB.
int releaseTime (const FetModelTables& tables, double ratio, bool combo, double releaseMs)
{
    FetDetector d (tables);
    d.prepare (sr);
    d.setRelease (releaseMs);
    runLevel (d, stepLevel, samplesFor (0.3), ratio, false, combo);
    for (int i = 1; i < samplesFor (5.0); ++i)
    {
        d.comboMode = combo;
        if (d.process (0.0, ratio, thresholdDb, false) > std::pow (10.0, -1.0 / 20.0))
            return i;
    }
    return samplesFor (5.0);
}
} // namespace

TEST (FetDetector, SilenceFromResetLeavesGainAtOne)
{
    FetDetector d (studioFetTables);
    d.prepare (sr);
    EXPECT_EQ (d.getEnvelopeDb(), -120.0);

    // The envelope drifts from -120 dB toward threshold - 20 with the release time constant.
    EXPECT_EQ (runLevel (d, 0.0, samplesFor (4.0), 4.0, false, false), 1.0);
    EXPECT_NEAR (d.getEnvelopeDb(), thresholdDb - 20.0, 1e-2);
    EXPECT_EQ (d.getDetectorGain(), 1.0);
    EXPECT_EQ (d.getGrDb(), 0.0);
}

TEST (FetDetector, StepOverThresholdIsCaughtWithinTheAttack)
{
    for (const auto* tables : { &studioFetTables, &vintageFetTables })
    {
        const bool vintage = tables->variant == FetVariant::vintage;
        FetDetector d (*tables);
        d.prepare (sr);
        runLevel (d, 0.0, samplesFor (0.1), 4.0, false, false);

        // The envelope's attack is 0.04 ms (0.08 ms in the vintage variant): it has not arrived
        // after one sample and is within 0.1 dB after five time constants.
        d.process (stepLevel, 4.0, thresholdDb, false);
        EXPECT_LT (d.getEnvelopeDb(), thresholdDb + 20.0 - 1.0);
        runLevel (d, stepLevel, samplesFor (5.0 * (vintage ? 0.08e-3 : 0.04e-3)) - 1, 4.0, false, false);
        EXPECT_NEAR (d.getEnvelopeDb(), thresholdDb + 20.0, 0.1);

        // The reduction then rises to the static curve's value; the gain never exceeds 1.
        EXPECT_LE (runLevel (d, stepLevel, samplesFor (0.5), 4.0, false, false), 1.0);
        const double expected = -fetStaticCurve (*tables, thresholdDb + 20.0, 4.0, thresholdDb, false, 1.0);
        EXPECT_NEAR (d.getGrDb(), expected, 0.05);
        EXPECT_NEAR (d.getReductionDb(), -20.0 * std::log10 (d.getDetectorGain()), 1e-9);
    }
}

TEST (FetDetector, LargerStepsAttackFaster)
{
    // Samples until the reduction reaches 90 % of its target after a step from silence.
    const auto riseTime = [] (double overDb) {
        FetDetector d (studioFetTables);
        d.prepare (sr);
        d.setAttack (0.8);
        runLevel (d, 0.0, samplesFor (0.1), 4.0, false, false);
        const double level = std::pow (10.0, (thresholdDb + overDb) / 20.0);
        const double target = -fetStaticCurve (studioFetTables, thresholdDb + overDb, 4.0, thresholdDb, false, 1.0);
        for (int i = 1; i < samplesFor (1.0); ++i)
        {
            d.process (level, 4.0, thresholdDb, false);
            if (d.getGrDb() >= 0.9 * target)
                return i;
        }
        return samplesFor (1.0);
    };

    const int t10 = riseTime (10.0);
    const int t30 = riseTime (30.0);
    EXPECT_LT (t30, t10);
    // At 0.8 ms and ratio 4 the attack time is about 6.7 ms for a small step.
    FetDetector d (studioFetTables);
    d.prepare (sr);
    d.setAttack (0.8);
    EXPECT_NEAR (d.attackTime (4.0), 6.74, 0.01);
    d.setAttack (0.02);
    EXPECT_NEAR (d.attackTime (4.0), 0.08, 1e-12);
    FetDetector v (vintageFetTables);
    v.prepare (sr);
    v.setAttack (0.02);
    EXPECT_NEAR (v.attackTime (20.0), 0.12, 1e-12);
}

TEST (FetDetector, ReleaseFollowsTheRatioSetTables)
{
    // Continuous ratio: divisor 1, no floor. Sets 4 and 5 divide the release by 7.5 and 12 and
    // add floors of 130 and 250 dB/s (scaled by 345/release, halved in the combination mode).
    const double q = 350.0;
    const int continuous = releaseTime (studioFetTables, 4.0, false, q);
    const int set4 = releaseTime (studioFetTables, 34.0, true, q);
    const int set5 = releaseTime (studioFetTables, 37.0, true, q);
    EXPECT_LT (set5, set4);
    EXPECT_LT (set4, continuous);

    const auto floorBound = [q] (int k, double ratio) {
        const double reduction = -fetStaticCurve (studioFetTables, thresholdDb + 20.0, ratio, thresholdDb, false, 1.0);
        const double floorDbPerSecond = 0.5 * setReleaseFloor[(size_t) k] * 345.0 / q;
        return (int) std::ceil ((reduction - 1.0) / floorDbPerSecond * sr * 1.05) + samplesFor (0.002);
    };
    EXPECT_LE (set4, floorBound (4, 34.0));
    EXPECT_LE (set5, floorBound (5, 37.0));

    // A ratio of 36 is set 5 as well: the same release, sample for sample.
    EXPECT_EQ (releaseTime (studioFetTables, 36.0, true, q), set5);

    // A shorter release time is faster in every mode.
    EXPECT_LT (releaseTime (studioFetTables, 4.0, false, 100.0), continuous);
    EXPECT_LT (releaseTime (vintageFetTables, 4.0, false, 100.0), releaseTime (vintageFetTables, 4.0, false, q));
}

TEST (FetDetector, EnvelopeIsHeldBrieflyAfterAnAttack)
{
    FetDetector d (studioFetTables);
    d.prepare (sr);
    runLevel (d, stepLevel, samplesFor (0.2), 4.0, false, false);
    runLevel (d, stepLevel * 2.0, 4, 4.0, false, false); // an attack sample arms the hold
    const double held = d.getEnvelopeDb();

    // Continuous ratio, no gaps: hold = trunc(min(350·0.00015, 0.001)·sr) = 48 samples.
    const int hold = (int) (std::min (350.0 * 0.00015, 0.001) * sr);
    for (int i = 0; i < hold; ++i)
    {
        d.process (0.0, 4.0, thresholdDb, false);
        ASSERT_EQ (d.getEnvelopeDb(), held) << "sample " << i;
    }
    d.process (0.0, 4.0, thresholdDb, false);
    EXPECT_LT (d.getEnvelopeDb(), held);
}

TEST (FetDetector, BiasBuildsUpOnlyInTheStudioVariantWithButtons)
{
    FetDetector studio (studioFetTables);
    studio.prepare (sr);
    runLevel (studio, stepLevel, samplesFor (0.5), 4.0, true, false);
    const double early = studio.getBiasDb();
    runLevel (studio, stepLevel, samplesFor (6.0), 4.0, true, false);
    EXPECT_GT (studio.getBiasDb(), early + 1.0);
    EXPECT_NEAR (studio.getBiasDb(), 2.7, 0.05);
    // The bias is part of the gain the detector returns.
    EXPECT_NEAR (studio.getReductionDb(), studio.getBiasDb() + studio.getGrDb(), 0.05);

    FetDetector combo (studioFetTables);
    combo.prepare (sr);
    runLevel (combo, stepLevel, samplesFor (8.0), 28.0, false, true);
    EXPECT_NEAR (combo.getBiasDb(), 1.35, 0.05);

    FetDetector continuous (studioFetTables);
    continuous.prepare (sr);
    runLevel (continuous, stepLevel, samplesFor (2.0), 4.0, false, false);
    EXPECT_EQ (continuous.getBiasDb(), 0.0);

    FetDetector vintage (vintageFetTables);
    vintage.prepare (sr);
    runLevel (vintage, stepLevel, samplesFor (4.0), 4.0, true, false);
    EXPECT_EQ (vintage.getBiasDb(), 0.0);
    // The vintage variant lowers its all-buttons curve by up to 19 % instead.
    EXPECT_NEAR (vintage.getCurveMultiplier(), 1.0, 1e-4);
}

TEST (FetDetector, CountersStayBoundedInLongSilence)
{
    FetDetector d (vintageFetTables);
    d.prepare (8000.0);
    runLevel (d, stepLevel, 800, 4.0, false, false);
    const int silence = 8000 * 60; // a minute at a low rate
    for (int i = 0; i < silence; ++i)
        d.process (0.0, 4.0, thresholdDb, false);
    // A constant level never rises above the envelope either, so its samples count too.
    EXPECT_GE (d.getBelowCount(), silence);
    EXPECT_LE (d.getBelowCount(), silence + 800);
    EXPECT_EQ (d.getDetectorGain(), 1.0);
    EXPECT_LE (d.getBelowCount(), FetCounter::ceiling);
    EXPECT_GE (d.getBelowRun(), 0);
    EXPECT_GE (d.getRunSinceLong(), 0);

    // After the silence the detector still reacts to a step at once.
    d.process (stepLevel, 4.0, thresholdDb, false);
    EXPECT_EQ (d.getBelowCount(), 0);
    runLevel (d, stepLevel, 800, 4.0, false, false);
    EXPECT_LT (d.getDetectorGain(), 0.2);
}

TEST (FetDetector, NonFiniteLevelCountsAsSilence)
{
    FetDetector d (studioFetTables);
    d.prepare (sr);
    runLevel (d, stepLevel, 1000, 4.0, false, false);
    for (double bad : { std::nan (""), (double) INFINITY, -(double) INFINITY })
    {
        const double g = d.process (bad, 4.0, thresholdDb, false);
        EXPECT_TRUE (std::isfinite (g));
        EXPECT_TRUE (std::isfinite (d.getEnvelopeDb()));
    }
    runLevel (d, stepLevel, 1000, 4.0, false, false);
    EXPECT_TRUE (std::isfinite (d.getDetectorGain()));
    EXPECT_LT (d.getDetectorGain(), 0.5);
}
