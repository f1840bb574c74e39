// Static maps of the stepped-ratio model: ratio steps, knob laws, curve, stage gain, side chain.

#include "circuits/KVEL8/KVEL8.h"
#include "circuits/KVEL8/KVEL8Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Checks the KVEL8's settings-to-value maps without processing audio: each test sets a knob and
// reads back the derived value or evaluates the static curve. Knob settings outside the range must
// give the same value as the end of the range. A circuit keeps its settings from one check to the
// next within a test, so the order of the setters matters. kvel8Curve is also called directly,
// with the step number and the curve input in place of a ratio and a level.
TEST (KVEL8Mapping, RatioSnapsToTheNearestStepOnALogScale)
{
    // The border between two steps is their geometric mean. Between 4 and 6 it is 4.90, so 4.8
    // goes to step 3 and 5.0 to step 4; between 6 and 10 it is 7.75, so 8.0 goes to step 5;
    // between 20 and 50 it is 31.6, so 40 goes to step 7.
    const std::pair<double, int> cases[] = { { 4.8, 3 }, { 5.0, 4 }, { 8.0, 5 }, { 40.0, 7 }, { 0.5, 0 }, { 1.0, 0 }, { 2.0, 1 }, { 3.0, 2 }, { 4.0, 3 }, { 6.0, 4 }, { 10.0, 5 }, { 20.0, 6 }, { 50.0, 7 }, { 1000.0, 7 }, { std::numeric_limits<double>::infinity(), 7 } };
    for (const auto& [value, step] : cases)
    {
        KVEL8 el8;
        el8.setRatio (value);
        EXPECT_EQ (el8.getRatioStep(), step) << value;
    }
}

TEST (KVEL8Mapping, AttackKnobLaw)
{
    KVEL8 el8;
    EXPECT_NEAR (el8.getAttackMs(), 3.1965, 1e-4); // default 8 ms at step 3
    for (double ratio : { 1.0, 2.0, 3.0, 4.0, 6.0, 10.0 })
    {
        el8.setRatio (ratio);
        EXPECT_NEAR (el8.getAttackMs(), 3.1965, 1e-4) << ratio;
    }
    for (double ratio : { 20.0, 50.0 })
    {
        el8.setRatio (ratio);
        EXPECT_NEAR (el8.getAttackMs(), 4.1204, 1e-4) << ratio;
    }
    // The circuit is still at ratio 50 from the loop above. Settings of -5 and 900 must land on
    // the same ends as 0 and 200.
    for (const auto& [setting, ms] : { std::pair { 0.0, 0.03 }, std::pair { -5.0, 0.03 }, std::pair { 200.0, 28.0 }, std::pair { 900.0, 28.0 } })
    {
        el8.setAttack (setting);
        EXPECT_NEAR (el8.getAttackMs(), ms, 1e-9) << setting;
    }
}

TEST (KVEL8Mapping, ReleaseKnobLaw)
{
    KVEL8 el8;
    EXPECT_NEAR (el8.getReleaseMs(), 225.105, 1e-3);
    for (const auto& [setting, ms] : { std::pair { 5.0, 40.0 }, std::pair { 0.0, 40.0 }, std::pair { 5000.0, 850.0 }, std::pair { 20000.0, 850.0 } })
    {
        el8.setRelease (setting);
        EXPECT_NEAR (el8.getReleaseMs(), ms, 1e-9) << setting;
    }
}

TEST (KVEL8Mapping, StaticCurveOfRatioFour)
{
    KVEL8 el8; // threshold -30 dB, step 3
    EXPECT_NEAR (el8.staticCurve (-30.0), -30.0022, 1e-4);
    EXPECT_NEAR (el8.staticCurve (-20.0), -20.874, 1e-3);
    EXPECT_NEAR (el8.staticCurve (-10.0), -18.6785, 1e-4);
    EXPECT_NEAR (el8.staticCurve (0.0), -17.8095, 1e-4);
    // Below the table there is no reduction; above it the last segment continues.
    EXPECT_EQ (el8.staticCurve (-60.0), -60.0);
    // The last two table values are 2 dB apart, hence the 0.5. For 4 dB more the table gives
    // 16.567 + 3.47 = 20.037, times 1.075 is 21.54 dB of reduction.
    EXPECT_NEAR (el8.staticCurve (4.0), 4.0 - 1.075 * (16.567 + 0.5 * (16.567 - 14.832) * 4.0), 1e-9);
}

TEST (KVEL8Mapping, RatioOneLeavesTheLevelUnchanged)
{
    KVEL8 el8;
    el8.setRatio (1.0);
    for (double level = -80.0; level <= 20.0; level += 5.0)
        EXPECT_EQ (el8.staticCurve (level), level);
}

TEST (KVEL8Mapping, DipTakesBackReductionAboveItsStart)
{
    // Step 1 (ratio 2): 0.056 dB per dB above a curve input of -13.6 dB.
    const double x = -3.66; // point 18
    // Here the dip takes back 0.056 * 9.94 = 0.557 dB of the 7.106 dB, which leaves 6.549.
    EXPECT_NEAR (kvel8Curve (1, x), 1.075 * 6.61 - 0.056 * (x + 13.6), 1e-9);
    EXPECT_NEAR (kvel8Curve (1, -13.66), 1.075 * 1.083, 1e-9); // below the dip start
    EXPECT_EQ (kvel8Curve (0, 30.0), 0.0);
}

TEST (KVEL8Mapping, StageGainAndLevelOffsetFollowTheThreshold)
{
    KVEL8 el8;
    // A gain of 2.0749 is 6.34 dB, the same as the level offset at this threshold.
    EXPECT_NEAR (el8.getStageGain(), 2.0749, 1e-4);
    EXPECT_NEAR (el8.getLevelOffset(), 6.34, 1e-12);
    for (double t : { -10.0, 0.0, 12.0 })
    {
        el8.setThreshold (t);
        EXPECT_NEAR (el8.getStageGain(), 1.0, 1e-12) << t;
    }
    // Lowering the threshold by 30 dB raises the offset by 30 dB, from 6.34 to 36.34; -80 acts as
    // -60.
    for (double t : { -60.0, -80.0 })
    {
        el8.setThreshold (t);
        EXPECT_NEAR (el8.getStageGain(), 100.0, 1e-9) << t;
        EXPECT_NEAR (el8.getLevelOffset(), 36.34, 1e-12) << t;
    }
}

TEST (KVEL8Mapping, SideChainHighPassTurnsIntoPresence)
{
    KVEL8 el8;
    EXPECT_FALSE (el8.isScHighPassActive()); // 20 Hz
    el8.setScHighPass (80.0);
    EXPECT_TRUE (el8.isScHighPassActive());
    EXPECT_EQ (el8.getPresenceAmount(), 0.0);

    el8.setScHighPass (200.0);
    EXPECT_EQ (el8.getScHighPassCorner(), 95.0);
    EXPECT_TRUE (el8.isScHighPassActive());
    // The corner stays at 95 Hz while the presence grows with the logarithm of the setting: 0.744
    // / 1.843, about 0.40 at 200 Hz, and 1 at 600 Hz.
    EXPECT_NEAR (8.7 * el8.getPresenceAmount(), 8.7 * std::log (200.0 / 95.0) / std::log (600.0 / 95.0), 1e-12);

    el8.setScHighPass (600.0);
    EXPECT_LT (el8.getScHighPassCorner(), 25.0);
    EXPECT_GT (el8.getScHighPassCorner(), 24.0);
    EXPECT_FALSE (el8.isScHighPassActive());
    EXPECT_EQ (el8.getPresenceAmount(), 1.0);

    el8.setScHighPass (2000.0);
    EXPECT_NEAR (el8.getScHighPassCorner(), 2000.0, 60.0);
    EXPECT_TRUE (el8.isScHighPassActive());
}

TEST (KVEL8Mapping, TraitsAreTheCircuitRowWhateverTheSettings)
{
    KVEL8 el8;
    EXPECT_TRUE (el8.getTraits() == circuitTraitsFor (circuitKVEL8));
    el8.setRatio (50.0);
    el8.setModeValue (2.0);
    el8.setStereoMode (0);
    el8.prepare (96000.0, 32);
    EXPECT_TRUE (el8.getTraits() == circuitTraitsFor (circuitKVEL8));
}
