#include "processor/dsp/GrMeterBallistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 48; // 1 ms

GrMeterBallistics makeNeedle (double damping)
{
    GrMeterBallistics m;
    m.sampleRate = rate;
    m.damping = damping;
    m.reset();
    return m;
}

// Readings after each block of a step from 0 to stepDb at block 0.
std::vector<double> stepResponse (GrMeterBallistics& m, double stepDb, int blocks)
{
    std::vector<double> r;
    for (int b = 0; b < blocks; ++b)
        r.push_back (m.process (stepDb, block));
    return r;
}
} // namespace

TEST (GrMeterBallistics, StepWaitsForTheDelayThenOvershoots)
{
    auto m = makeNeedle (0.65);
    stepResponse (m, 0.0, 100); // history full of 0 dB
    const auto r = stepResponse (m, -10.0, 1000);

    // The target trails by 0.02 s = 960 samples = 20 blocks: until then the needle rests at 0.
    for (int b = 0; b < 20; ++b)
        ASSERT_EQ (r[(size_t) b], 0.0) << "block " << b;
    EXPECT_LT (r[20], 0.0);

    const double lowest = *std::min_element (r.begin(), r.end());
    EXPECT_LT (lowest, -10.5); // overshoot below the target with damping under 1
    EXPECT_NEAR (r.back(), -10.0, 1e-3);
    for (double v : r)
        ASSERT_LE (v, 0.0);
}

TEST (GrMeterBallistics, NeverReadsAboveZero)
{
    auto m = makeNeedle (0.3);
    stepResponse (m, -20.0, 300);
    // Release to 0 with light damping would overshoot upward; the needle stops at 0.
    const auto r = stepResponse (m, 0.0, 500);
    for (double v : r)
        ASSERT_LE (v, 0.0);
    EXPECT_EQ (m.getPosition(), 0.0);
    EXPECT_LE (m.getVelocity(), 0.0);
}

TEST (GrMeterBallistics, DampingOneAndAboveSettleWithoutOvershoot)
{
    for (double damping : { 1.0, 1.0 + 1e-12, 1.5, 3.0 })
    {
        auto m = makeNeedle (damping);
        const auto r = stepResponse (m, -10.0, 3000);
        double previous = 0.0;
        for (double v : r)
        {
            ASSERT_TRUE (std::isfinite (v)) << damping;
            ASSERT_GE (v, -10.0 - 1e-9) << damping;     // no overshoot
            ASSERT_LE (v, previous + 1e-12) << damping; // monotone approach
            previous = v;
        }
        EXPECT_NEAR (r.back(), -10.0, 0.05) << damping;
    }
}

TEST (GrMeterBallistics, CriticalDampingMatchesItsNeighbours)
{
    // Damping exactly 1 lies between the under- and over-damped forms.
    auto below = makeNeedle (1.0 - 1e-6);
    auto exact = makeNeedle (1.0);
    auto above = makeNeedle (1.0 + 1e-6);
    const auto a = stepResponse (below, -10.0, 200);
    const auto b = stepResponse (exact, -10.0, 200);
    const auto c = stepResponse (above, -10.0, 200);
    for (size_t i = 0; i < b.size(); ++i)
    {
        ASSERT_NEAR (b[i], a[i], 1e-4) << i;
        ASSERT_NEAR (b[i], c[i], 1e-4) << i;
    }
}

TEST (GrMeterBallistics, ShortTimeIsFirstOrderWithoutDelay)
{
    auto m = makeNeedle (0.65);
    m.time = 0.03;
    const double e = std::exp (-(double) block / rate / 0.03);
    double expected = 0.0;
    for (int b = 0; b < 50; ++b)
    {
        expected = (1.0 - e) * -6.0 + e * expected;
        ASSERT_NEAR (m.process (-6.0, block), expected, 1e-12) << b;
    }
}

TEST (GrMeterBallistics, RiseFactorSpeedsUpRelease)
{
    auto normal = makeNeedle (0.65);
    auto fast = makeNeedle (0.65);
    fast.riseFactor = 3.0;
    stepResponse (normal, -10.0, 500);
    stepResponse (fast, -10.0, 500);
    // Back to 0: the target is above the needle, where riseFactor applies.
    const auto rn = stepResponse (normal, 0.0, 40);
    const auto rf = stepResponse (fast, 0.0, 40);
    EXPECT_GT (rf[30], rn[30]);
}

TEST (GrMeterBallistics, BadInputAndResetAreSafe)
{
    auto m = makeNeedle (0.65);
    for (int b = 0; b < 200; ++b)
        ASSERT_TRUE (std::isfinite (m.process (b % 2 ? std::nan ("") : -INFINITY, block)));
    EXPECT_EQ (m.process (-5.0, 0), m.getPosition()); // zero samples: no motion

    stepResponse (m, -10.0, 200);
    m.reset();
    EXPECT_EQ (m.getPosition(), 0.0);
    EXPECT_EQ (m.getVelocity(), 0.0);
    // After reset the old history is gone: the needle moves exactly like a fresh one.
    auto fresh = makeNeedle (0.65);
    EXPECT_EQ (m.process (-10.0, block), fresh.process (-10.0, block));

    GrMeterBallistics stiffless = makeNeedle (0.65);
    stiffless.omega = 0.0;
    EXPECT_TRUE (std::isfinite (stepResponse (stiffless, -10.0, 100).back()));
}

// With one-sample sub-blocks the 0.02 s delay reaches past the kept history: the target is the
// oldest input kept, so a step reaches the needle after historySize calls.
TEST (GrMeterBallistics, DelayBeyondTheHistoryUsesTheOldestInput)
{
    auto m = makeNeedle (0.65);
    for (int i = 0; i < 300; ++i)
        m.process (0.0, 1);
    for (int k = 0; k < GrMeterBallistics::historySize - 1; ++k)
        ASSERT_EQ (m.process (-10.0, 1), 0.0) << "call " << k;
    EXPECT_LT (m.process (-10.0, 1), 0.0);
}

// A longer delay set while running reaches back to older input again.
TEST (GrMeterBallistics, LongerDelayReachesBackAgain)
{
    auto a = makeNeedle (0.65);
    auto b = makeNeedle (0.65);
    a.delay = 0.001;
    for (int i = 0; i < 100; ++i)
    {
        a.process (0.0, block);
        b.process (0.0, block);
    }
    // a follows -10 dB for a while, b's target stays at 0 dB.
    for (int i = 0; i < 3; ++i)
    {
        a.process (-10.0, block);
        b.process (-10.0, block);
    }
    a.delay = 0.02;
    const double velocityAtSwitch = a.getVelocity();
    ASSERT_LT (a.getPosition(), 0.0);
    ASSERT_EQ (b.getPosition(), 0.0);
    // Both now trail by 20 blocks, so a's target is back at 0 dB: it is pulled up, not down.
    for (int i = 0; i < 5; ++i)
    {
        a.process (-10.0, block);
        b.process (-10.0, block);
    }
    EXPECT_EQ (b.getPosition(), 0.0);
    EXPECT_GT (a.getVelocity(), velocityAtSwitch);
}
