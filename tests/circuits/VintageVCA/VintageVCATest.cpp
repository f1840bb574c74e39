/*
 * Checks the VintageVCA compressor from its control steps through its static curve to its rendered
 * audio. The audio comparisons configure two fresh circuits differently, feed both the same burst
 * programme and demand identical samples, which shows that two settings mean the same thing. The
 * curve checks go from the raw table lookup to the threshold-shifted static curve, and that curve
 * then predicts how far a steady tone is turned down. Gain reduction reads as zero or negative dB,
 * so the tests negate it before comparing amounts.
 */
#include "circuits/VintageVCA/VintageVCA.h"
#include "circuits/VintageVCA/VintageVcaTables.h"
#include "circuits/CircuitTestKit.h"

#include <gtest/gtest.h>

using namespace circuittest;

namespace
{
std::unique_ptr<ICompressorCircuit> makeVintage() { return std::make_unique<VintageVCA>(); }

// A programme with loud bursts and quiet gaps, so attack, release and hold all take part.
Stereo bursts (double rate, size_t n)
{
    // Each 250 ms period is loud for 120 ms and quiet for 130 ms, so one second holds four bursts.
    // The drop from 0.9 to 0.05 is about 25 dB, and the channels differ in pitch and level.
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        const double envelope = std::fmod (t, 0.25) < 0.12 ? 0.9 : 0.05;
        s.left[i] = (float) (envelope * std::sin (2.0 * pi * 220.0 * t));
        s.right[i] = (float) (0.8 * envelope * std::sin (2.0 * pi * 330.0 * t));
    }
    return s;
}

// A new circuit per call keeps envelope state from one configuration out of the next. Settings are
// applied after prepare and before the first block.
Stereo render (const std::function<void (VintageVCA&)>& configure)
{
    VintageVCA c;
    c.prepare (48000.0, 256);
    configure (c);
    Stereo s = bursts (48000.0, 48000);
    run (c, s, nullptr, 128);
    return s;
}

// Equality is exact, sample for sample. A failed ASSERT here leaves only this helper, so the
// calling test goes on to its next comparison.
void expectSameOutput (const std::function<void (VintageVCA&)>& a, const std::function<void (VintageVCA&)>& b)
{
    const Stereo x = render (a);
    const Stereo y = render (b);
    ASSERT_EQ (x.left, y.left);
    ASSERT_EQ (x.right, y.right);
}
} // namespace

TEST (VintageVCA, LatencyIsZeroAndTheBlendIsAligned)
{
    const auto configure = [] (ICompressorCircuit& c) { c.setThreshold (-10.0); };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        expectAlignedAtLatency (configure, makeVintage, rate, 0);
}

TEST (VintageVCA, SettingsSnapToTheirSteps)
{
    VintageVCA c;
    EXPECT_EQ (c.getRatio(), 4.0);
    EXPECT_EQ (c.getAttackIndex(), 2);
    EXPECT_EQ (c.getReleaseIndex(), 2);

    // A value on a boundary takes the lower step: 3.0, halfway between 2 and 4, gives 2, and 7.0,
    // halfway between 4 and 10, gives 4.
    const std::pair<double, double> ratios[] = { { 1.0, 2.0 }, { 3.0, 2.0 }, { 3.01, 4.0 }, { 5.0, 4.0 }, { 7.0, 4.0 }, { 7.01, 10.0 }, { 100.0, 10.0 } };
    for (auto [value, step] : ratios)
    {
        c.setRatio (value);
        EXPECT_EQ (c.getRatio(), step) << value;
    }

    // Boundaries again belong to the lower position: 20 ms keeps index 4, while 21 ms moves to 5.
    // Times beyond the last step stay at 5.
    const std::pair<double, int> attacks[] = { { 0.0, 0 }, { 0.2, 0 }, { 0.5, 1 }, { 2.0, 2 }, { 6.5, 3 }, { 20.0, 4 }, { 21.0, 5 }, { 300.0, 5 } };
    for (auto [ms, index] : attacks)
    {
        c.setAttack (ms);
        EXPECT_EQ (c.getAttackIndex(), index) << ms;
    }

    const std::pair<double, int> releases[] = { { 10.0, 0 }, { 200.0, 0 }, { 201.0, 1 }, { 450.0, 1 }, { 900.0, 2 }, { 901.0, 3 }, { 5000.0, 3 } };
    for (auto [ms, index] : releases)
    {
        c.setRelease (ms);
        EXPECT_EQ (c.getReleaseIndex(), index) << ms;
    }
}

TEST (VintageVCA, ValuesThatSnapToOneStepSoundTheSame)
{
    const auto base = [] (VintageVCA& c) {
        c.setThreshold (-35.0);
        c.setRatio (4.0);
        c.setAttack (1.0);
        c.setRelease (600.0);
    };
    // 6.2 lies below the 7.0 boundary, 1.9 ms below 2.0 and 880 ms below 900, so each lands on the
    // step its base value uses.
    expectSameOutput (base, [] (VintageVCA& c) {
        c.setThreshold (-35.0);
        c.setRatio (6.2);
        c.setAttack (1.9);
        c.setRelease (880.0);
    });

    const auto deep = [] (VintageVCA& c) {
        c.setThreshold (-40.0);
        c.setRatio (10.0);
        c.setAttack (10.0);
        c.setRelease (100.0);
    };
    expectSameOutput (deep, [] (VintageVCA& c) {
        c.setThreshold (-40.0);
        c.setRatio (55.0);
        c.setAttack (20.0);
        c.setRelease (150.0);
    });

    // Thresholds act only from -50 to -10 dB.
    expectSameOutput ([] (VintageVCA& c) { c.setThreshold (-50.0); }, [] (VintageVCA& c) { c.setThreshold (-70.0); });
    expectSameOutput ([] (VintageVCA& c) { c.setThreshold (-10.0); }, [] (VintageVCA& c) { c.setThreshold (0.0); });

    // The side-chain high-pass tops out at 500 Hz.
    expectSameOutput ([] (VintageVCA& c) { c.setScHighPass (500.0); }, [] (VintageVCA& c) { c.setScHighPass (2000.0); });

    // Different steps do sound different.
    const Stereo a = render (base);
    // Only the ratio differs from base. Without this check, the comparisons above would also pass
    // if the controls had no effect.
    const Stereo b = render ([] (VintageVCA& c) {
        c.setThreshold (-35.0);
        c.setRatio (10.0);
        c.setAttack (1.0);
        c.setRelease (600.0);
    });
    EXPECT_NE (a.left, b.left);
}

TEST (VintageVCA, CurvesFollowTheMeasuredTable)
{
    using namespace vintagevca;
    for (int row = 0; row < 3; ++row)
    {
        // Table points are 2 dB apart from -46 dB, so index 33 sits at +20 dB. Between points the
        // curve is linear: -15 dB falls at position 15.5, the mean of entries 15 and 16.
        for (int i = 0; i < curvePoints; ++i)
            EXPECT_DOUBLE_EQ (VintageVCA::curveAt (row, -46.0 + 2.0 * i), gainCurves[(size_t) row][(size_t) i]);

        EXPECT_EQ (VintageVCA::curveAt (row, -60.0), 0.0);
        EXPECT_DOUBLE_EQ (VintageVCA::curveAt (row, -15.0), 0.5 * (gainCurves[(size_t) row][15] + gainCurves[(size_t) row][16]));

        // Above +20 dB the last segment continues at half its step per dB.
        const auto& r = gainCurves[(size_t) row];
        // The 0.5 turns a 2 dB table step into a slope per dB, so 26 dB adds three more whole
        // steps to the last entry.
        EXPECT_DOUBLE_EQ (VintageVCA::curveAt (row, 26.0), r[33] + (r[33] - r[32]) * 0.5 * 6.0);
    }
    // Literal values pin the table itself, since the loop above compares the lookup only with that
    // same table.
    EXPECT_DOUBLE_EQ (VintageVCA::curveAt (0, 20.0), 29.42);
    EXPECT_DOUBLE_EQ (VintageVCA::curveAt (1, -6.0), 15.8);
    EXPECT_DOUBLE_EQ (VintageVCA::curveAt (1, 0.0), 20.51);
    EXPECT_DOUBLE_EQ (VintageVCA::curveAt (2, -24.0), 0.48);
}

TEST (VintageVCA, StaticCurveUsesTheRatioRowAndTheClampedThreshold)
{
    VintageVCA c;
    EXPECT_EQ (c.getThresholdOffset(), 0.0);
    // The curve input is level minus threshold offset plus 0.35 dB: -6.35 - 0 + 0.35 = -6.
    EXPECT_NEAR (c.staticCurve (-6.35), -6.35 - 15.8, 1e-9); // ratio 4 row at curve input -6 dB

    c.setRatio (2.0);
    c.setThreshold (-70.0);
    // -70 clamps to -50, which is 20 dB under the -30 dB that gives offset 0. The input is then
    // -26.35 + 20 + 0.35 = -6 again, now read from the ratio 2 row.
    EXPECT_EQ (c.getThresholdOffset(), -20.0);
    EXPECT_NEAR (c.staticCurve (-26.35), -26.35 - 14.49, 1e-9);

    c.setRatio (10.0);
    c.setThreshold (5.0);
    EXPECT_EQ (c.getThresholdOffset(), 20.0);
    // Here the input is -44.35 - 20 + 0.35 = -64, below the table, so the level passes unchanged.
    // In the next check 19.65 maps to 0 dB.
    EXPECT_DOUBLE_EQ (c.staticCurve (-44.35), -44.35);
    EXPECT_NEAR (c.staticCurve (19.65), 19.65 - 21.67, 1e-9);
}

TEST (VintageVCA, SteadyToneCompressesNearTheStaticCurve)
{
    // The hold envelope rides the tone's peaks, so a steady sine settles near the curve at its
    // peak level.
    for (double ratio : { 2.0, 4.0, 10.0 })
    {
        VintageVCA c;
        c.prepare (48000.0, 256);
        c.setRatio (ratio);
        c.setThreshold (-30.0);
        const double peakDb = -10.0;
        Stereo s = sine (1000.0, std::pow (10.0, peakDb / 20.0), 48000.0, 96000);
        run (c, s);
        const double expected = peakDb - c.staticCurve (peakDb);
        EXPECT_NEAR (-c.getGainReduction(), expected, 1.0) << "ratio " << ratio;
        // The peak is taken from the last half second of two, after the attack has settled.
        const double outDb = toDb (peak (s.left, 72000, 96000));
        EXPECT_NEAR (outDb, c.staticCurve (peakDb), 1.0) << "ratio " << ratio;
        EXPECT_LE (c.getMeter(), 0.0);
        EXPECT_LT (c.getMeter(), -1.0);
    }
}

TEST (VintageVCA, LongAttackPositionsCreepInAtRatioTen)
{
    // At ratio 10 with a 10 or 30 ms attack the reduction creeps in through the slow stage;
    // at 3 ms it does not.
    auto reductionAfter = [] (double attackMs, double seconds) {
        VintageVCA c;
        c.prepare (48000.0, 256);
        c.setRatio (10.0);
        c.setAttack (attackMs);
        Stereo s = sine (1000.0, 1.0, 48000.0, (size_t) (seconds * 48000.0));
        run (c, s);
        return -c.getGainReduction();
    };
    const double settled = reductionAfter (10.0, 1.0);
    EXPECT_GT (settled, 20.0);
    // 2 ms is 96 samples, two cycles of the tone; by then less than half of the settled reduction
    // may have arrived.
    EXPECT_LT (reductionAfter (10.0, 0.002), 0.5 * settled);
    EXPECT_GT (reductionAfter (3.0, 0.05), 0.8 * reductionAfter (3.0, 1.0));
}

TEST (VintageVCA, TraitsAreTheCircuitRow)
{
    VintageVCA c;
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitVintageVCA));
    // Neither settings nor sample rate may alter the traits or add latency.
    c.setRatio (10.0);
    c.setAutoRelease (true);
    c.prepare (96000.0, 64);
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitVintageVCA));
    EXPECT_EQ (c.getLatency(), 0);
}
