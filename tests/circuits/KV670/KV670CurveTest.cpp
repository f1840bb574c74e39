// Static behaviour of the variable-mu model: trim table, static curve, traits and latency.

#include "KV670TestSupport.h"

#include <gtest/gtest.h>

using namespace kv670test;

namespace
{
// One row feeds one run of the parameterised test: the position goes into both sides' DC threshold
// controls, and the other three fields are the trim values expected back.
struct TrimCase
{
    double position, offset, knee, scale;
};

class KV670TrimTest : public ::testing::TestWithParam<TrimCase>
{
};
} // namespace

TEST_P (KV670TrimTest, BothSidesInterpolateTheTrimTable)
{
    const auto c = GetParam();
    KV670 kv;
    // Both sides get the same position, so the expectations hold whether or not the control link
    // is on.
    kv.setDcThreshold (c.position);
    kv.setDcThresholdB (c.position);
    for (const auto& t : { kv.getTrimA(), kv.getTrimB() })
    {
        EXPECT_NEAR (t.offsetDb, c.offset, 1e-4);
        EXPECT_NEAR (t.kneeDb, c.knee, 1e-4);
        EXPECT_NEAR (t.scale, c.scale, 1e-9);
    }
}

// The last two rows lie outside 0 to 1 and expect the end values: -3.0 gives the same trim as 0.0,
// and 7.0 the same as 1.0.
INSTANTIATE_TEST_SUITE_P (Positions, KV670TrimTest,
                          ::testing::Values (TrimCase { 0.861, 0.0, 10.0, 1.0 },
                                             TrimCase { 0.0, 21.0, 1.7, 1.1 },
                                             TrimCase { 1.0, -13.7, 28.0, 1.05 },
                                             TrimCase { 0.85, 1.0639344, 9.1885246, 1.0 },
                                             TrimCase { 0.95, -9.55, 21.5, 1.025 },
                                             TrimCase { 0.1, 19.8, 1.6, 1.0 },
                                             TrimCase { -3.0, 21.0, 1.7, 1.1 },
                                             TrimCase { 7.0, -13.7, 28.0, 1.05 }));

TEST (KV670Curve, CentreTrimIsExact)
{
    KV670 kv;
    kv.setDcThreshold (0.2);
    // This is 0.0000004 off the 0.861 centre, yet the trim must be exactly the centre's, where
    // plain interpolation would leave a tiny offset. Moving to 0.2 first proves the centre values
    // are restored, not just left over from construction.
    kv.setDcThreshold (0.8610004);
    EXPECT_EQ (kv.getTrimA().offsetDb, 0.0);
    EXPECT_EQ (kv.getTrimA().kneeDb, 10.0);
    EXPECT_EQ (kv.getTrimA().scale, 1.0);
}

TEST (KV670Curve, DefaultStaticCurveValues)
{
    KV670 kv;
    // At the threshold itself nothing is reduced yet, so the knee starts there instead of
    // straddling it. 10 dB higher the reduction is about 3.68 dB.
    EXPECT_NEAR (kv.staticCurve (-30.0), -30.0, 1e-9);
    EXPECT_NEAR (kv.staticCurve (-20.0), -23.678794, 1e-6);
    EXPECT_NEAR (kv.staticCurve (10.0), -20.183156, 1e-6);
    // 100 dB above the threshold the reduction stops at its 60 dB limit.
    EXPECT_NEAR (kv.staticCurve (70.0), 10.0, 1e-9);
}

TEST (KV670Curve, NoReductionBelowThresholdPlusOffsetAtAnyTrim)
{
    KV670 kv;
    kv.setThreshold (-24.0);
    // The bound sits just above 1.0 because repeated 0.05 steps can accumulate rounding error and
    // overshoot the last position.
    for (double pos = 0.0; pos <= 1.0001; pos += 0.05)
    {
        kv.setDcThreshold (pos);
        // The trim offset shifts the onset: at position 0.0 it is 21 - 24 = -3 dB, at 1.0 it is
        // -13.7 - 24 = -37.7 dB.
        const double onset = kv.getTrimA().offsetDb - 24.0;
        for (double below : { 0.01, 1.0, 10.0, 40.0 })
            EXPECT_DOUBLE_EQ (kv.staticCurve (onset - below), onset - below) << "trim " << pos;
        EXPECT_LT (kv.staticCurve (onset + 3.0), onset + 3.0) << "trim " << pos;
    }
}

TEST (KV670Curve, StaticCurveUsesSideAOnly)
{
    KV670 kv;
    const double before = kv.staticCurve (-10.0);
    kv.setDcThresholdB (0.0);
    kv.setThresholdB (-50.0);
    // With the link on, side B's settings would be ignored anyway, so it is switched off to make
    // them count.
    kv.setCtrlLink (false);
    EXPECT_EQ (kv.staticCurve (-10.0), before);
    kv.setDcThreshold (1.0);
    // A side A change must show, otherwise a curve that ignored every setting would pass.
    EXPECT_NE (kv.staticCurve (-10.0), before);
}

TEST (KV670Curve, TraitsAreTheCircuitRowWhateverTheSettings)
{
    KV670 kv;
    EXPECT_TRUE (kv.getTraits() == circuitTraitsFor (circuitKV670));
    kv.setStereoMode (3);
    kv.setCtrlLink (false);
    kv.setTimeConstant (6);
    kv.prepare (96000.0, 64);
    EXPECT_TRUE (kv.getTraits() == circuitTraitsFor (circuitKV670));
}

TEST (KV670Curve, LatencyAndDryPathDelay)
{
    for (const auto& [rate, expected] : { std::pair { 44100.0, 23 }, std::pair { 48000.0, 23 }, std::pair { 96000.0, 7 } })
    {
        KV670 kv;
        kv.prepare (rate, 128);
        EXPECT_EQ (kv.getLatency(), expected) << rate;

        // With mix 0 the output is the input delayed by exactly the latency.
        kv.setMix (0.0);
        std::vector<float> l (128, 0.0f), r (128, 0.0f);
        // Different positions and signs per channel expose a swap or crosstalk. With a latency of
        // 23 the clicks land at 26 and 28, well inside the block.
        l[3] = 0.75f;
        r[5] = -0.5f;
        kv.process (l.data(), r.data(), nullptr, nullptr, 128);
        for (int i = 0; i < 128; ++i)
        {
            EXPECT_EQ (l[(size_t) i], i == 3 + expected ? 0.75f : 0.0f) << rate << " at " << i;
            EXPECT_EQ (r[(size_t) i], i == 5 + expected ? -0.5f : 0.0f) << rate << " at " << i;
        }
    }
}

TEST (KV670Curve, WetPathIsAlignedWithTheDryPath)
{
    // A short click through the wet path peaks near the reported latency.
    KV670 kv;
    kv.prepare (48000.0, 256);
    // The click peaks at -20 dBFS, below this threshold, so gain reduction does not reshape it.
    kv.setThreshold (0.0);
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    l[10] = r[10] = 0.1f;
    kv.process (l.data(), r.data(), nullptr, nullptr, 256);
    size_t peak = 0;
    for (size_t i = 0; i < l.size(); ++i)
        if (std::abs (l[i]) > std::abs (l[peak]))
            peak = i;
    // At 48 kHz the target is 10 + 23 = 33, and two samples either way are accepted.
    EXPECT_NEAR ((double) peak, 10.0 + kv.getLatency(), 2.0);
}
