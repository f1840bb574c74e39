// Ratio-set choice, static curve, set parameters, lookahead and latency of the FET core.

#include "circuits/fet/FetCore.h"
#include "circuits/fet/FetCounter.h"
#include "circuits/fet/FetSharedTables.h"
#include "circuits/fet/FetSidechain.h"
#include "circuits/fet/StudioFETTables.h"
#include "circuits/fet/VintageFETTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (FetButtonIndex, BoundariesAndTies)
{
    struct Case
    {
        double ratio;
        int expected;
    };
    // Each cut-over belongs to the lower index: 23.5 still gives 0 and 23.51 gives 1. Outside the
    // button range, below 20.5 or from 38.2 up, the answer is -1, which means a continuous ratio.
    const Case cases[] = { { 1.0, -1 }, { 20.0, -1 }, { 20.49, -1 }, { 20.5, 0 }, { 22.0, 0 }, { 23.5, 0 }, { 23.51, 1 }, { 26.5, 1 }, { 29.5, 2 }, { 32.5, 3 }, { 35.5, 4 }, { 35.6, 5 }, { 37.0, 5 }, { 38.0, 5 }, { 38.2, -1 }, { 38.49, -1 }, { 100.0, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (fetButtonIndex (c.ratio, false), c.expected) << "ratio " << c.ratio;

    // The all-buttons flag overrides the ratio, even where the ratio alone would give -1 or
    // another set.
    for (double r : { 1.0, 4.0, 22.0, 30.0, 38.2, 100.0 })
        EXPECT_EQ (fetButtonIndex (r, true), 5) << "ratio " << r;

    // NaN fails every ordered comparison, so it has to end at -1 rather than become a table index.
    EXPECT_EQ (fetButtonIndex (std::nan (""), false), -1);
}

TEST (FetStaticCurve, KneePointOfBothModelsAtRatio4)
{
    // At the knee point the soft knee gives -S·1.5·ln 2.
    EXPECT_NEAR (-30.0 + fetStaticCurve (studioFetTables, -30.0, 4.0, -30.0, false, 1.0), -30.8577696, 1e-7);
    // The function returns a gain change in dB, so adding the level gives the output level. Here
    // the slope S is 0.828: 0.828·1.5·0.693147 = 0.86089 dB of reduction. The studio figure above
    // comes from S = 0.825.
    EXPECT_NEAR (-30.0 + fetStaticCurve (vintageFetTables, -30.0, 4.0, -30.0, false, 1.0), -30.8608888, 1e-7);
}

TEST (FetStaticCurve, BelowKneeAndFarAbove)
{
    for (const auto* t : { &studioFetTables, &vintageFetTables })
    {
        // 12 dB or more below threshold plus offset: no gain change (ratio 8 has offset 2.4 / 3.3).
        const double offset8 = t->contCurveOffsetDb[1];
        // A smooth knee only fades toward zero, so an exact 0 needs a cut-off. The pair of levels
        // brackets it: 12.01 dB below gives nothing, 11.9 dB below still gives a little reduction.
        EXPECT_EQ (fetStaticCurve (*t, -30.0 + offset8 - 12.01, 8.0, -30.0, false, 1.0), 0.0);
        EXPECT_LT (fetStaticCurve (*t, -30.0 + offset8 - 11.9, 8.0, -30.0, false, 1.0), 0.0);

        // Never more than 60 dB of reduction, whatever the level.
        EXPECT_EQ (fetStaticCurve (*t, 400.0, 20.0, -60.0, false, 1.0), -60.0);
        // An exponential of this level would overflow; the exact -60 shows that neither infinity
        // nor NaN gets past the limit.
        EXPECT_EQ (fetStaticCurve (*t, 1.0e300, 4.0, -60.0, true, 1.0), -60.0);

        // Well above the knee the slope approaches S.
        const double y1 = fetStaticCurve (*t, -10.0, 4.0, -30.0, false, 1.0);
        const double y2 = fetStaticCurve (*t, -9.0, 4.0, -30.0, false, 1.0);
        // The input rises by 1 dB between the two calls, so the drop in gain is the slope itself.
        // At 20 dB over threshold the bend of the knee no longer shows within 1e-4.
        EXPECT_NEAR (y1 - y2, t->contCurveSlope[0], 1e-4);
    }
}

TEST (FetStaticCurve, ShapeFollowsSetsAndInterpolatesContinuousCorners)
{
    for (const auto* t : { &studioFetTables, &vintageFetTables })
    {
        for (int k = 0; k < 6; ++k)
        {
            const auto s = fetCurveShape (*t, fetSetRatioValues[(size_t) k], false);
            // Exact equality, because a set takes its table entry as it stands; only continuous
            // ratios are interpolated.
            EXPECT_EQ (s.offsetDb, t->setCurveOffsetDb[(size_t) k]);
            EXPECT_EQ (s.slope, t->setCurveSlope[(size_t) k]);
        }
        const auto all = fetCurveShape (*t, 4.0, true);
        EXPECT_EQ (all.slope, t->setCurveSlope[5]);

        // Ratios under the grid hold its first entry, and those between 20 and 20.5 hold its last.
        // From 20.5 on the button sets take over, hence the tiny step below it.
        EXPECT_EQ (fetCurveShape (*t, 1.0, false).slope, t->contCurveSlope[0]);
        EXPECT_EQ (fetCurveShape (*t, 12.0, false).offsetDb, t->contCurveOffsetDb[2]);
        EXPECT_EQ (fetCurveShape (*t, 20.5 - 1e-9, false).slope, t->contCurveSlope[3]);
        const auto mid = fetCurveShape (*t, 10.0, false);
        // 10 lies halfway between the grid ratios 8 and 12, so both values are plain averages of
        // entries 1 and 2.
        EXPECT_NEAR (mid.offsetDb, 0.5 * (t->contCurveOffsetDb[1] + t->contCurveOffsetDb[2]), 1e-12);
        EXPECT_NEAR (mid.slope, 0.5 * (t->contCurveSlope[1] + t->contCurveSlope[2]), 1e-12);
    }
}

TEST (FetStaticCurve, MultiplierActsOnlyWithAllButtons)
{
    const double plain = fetStaticCurve (vintageFetTables, -10.0, 4.0, -30.0, true, 1.0);
    EXPECT_NEAR (fetStaticCurve (vintageFetTables, -10.0, 4.0, -30.0, true, 0.81), 0.81 * plain, 1e-12);
    // Without all buttons the multiplier must not enter the result at all, so the two calls have
    // to agree to the bit.
    EXPECT_EQ (fetStaticCurve (vintageFetTables, -10.0, 4.0, -30.0, false, 0.81),
               fetStaticCurve (vintageFetTables, -10.0, 4.0, -30.0, false, 1.0));
}

TEST (FetRatioSet, CombinationAndAllButtonsValues)
{
    const double sr = 48000.0;

    // Set 1 selects the combination mode but has no smoother.
    const auto s1 = fetRatioSetFor (studioFetTables, 25.0, false, sr);
    EXPECT_EQ (s1.setIndex, 1);
    EXPECT_TRUE (s1.buttonMode);
    EXPECT_TRUE (s1.comboMode);
    // A one-pole smoother with coefficient 1 takes over its input at once, so 1.0 stands for no
    // smoothing.
    EXPECT_EQ (s1.fastCoef, 1.0);
    EXPECT_EQ (s1.fastLead, 0);

    // Set 5 by ratio value 37: 0.2 ms smoother and a 14-sample lead at 48 kHz.
    const auto s5 = fetRatioSetFor (studioFetTables, 37.0, false, sr);
    EXPECT_TRUE (s5.comboMode);
    // 0.2 ms is 9.6 samples at 48 kHz, so the coefficient is 1 - exp(-1/9.6), about 0.099.
    EXPECT_NEAR (s5.fastCoef, 1.0 - std::exp (-1.0 / (sr * 0.2 * 0.001)), 1e-15);
    EXPECT_EQ (s5.fastLead, 14);

    // All buttons: set 5 without the 3 dB of the combination and without the smoother.
    const auto all = fetRatioSetFor (studioFetTables, 4.0, true, sr);
    EXPECT_EQ (all.setIndex, 5);
    EXPECT_FALSE (all.comboMode);
    EXPECT_EQ (all.fastCoef, 1.0);
    // Both settings use set 5, so the cell gains differ only by the combination's 3 dB, a factor
    // of about 1.413.
    EXPECT_NEAR (20.0 * std::log10 (s5.cellGain / all.cellGain), 3.0, 1e-12);
    EXPECT_NEAR (20.0 * std::log10 (all.cellGain), studioFetTables.setCellGainDb[5], 1e-12);
    EXPECT_NEAR (20.0 * std::log10 (all.setTrim), studioFetTables.setOutputTrimDb[5], 1e-12);
    EXPECT_EQ (all.cellFreqHz, 820.0);
    // This is the inverse of what a one-pole low-pass at 820 Hz leaves of a 1 kHz tone, about
    // 1.577.
    EXPECT_NEAR (all.cellFreqGain, std::sqrt (1.0 + (1000.0 / 820.0) * (1000.0 / 820.0)), 1e-15);
}

TEST (FetRatioSet, ContinuousCellTablesInterpolate)
{
    for (const auto* t : { &studioFetTables, &vintageFetTables })
    {
        const auto below = fetRatioSetFor (*t, 2.0, false, 44100.0);
        EXPECT_EQ (below.setIndex, -1);
        EXPECT_FALSE (below.buttonMode);
        // A continuous ratio has no set trim or cell gain, so both stay at the neutral factor 1.
        EXPECT_EQ (below.setTrim, 1.0);
        EXPECT_EQ (below.cellGain, 1.0);
        EXPECT_EQ (below.cellK, t->contCellK[0]);
        EXPECT_EQ (below.cellP, t->contCellP[0]);
        EXPECT_EQ (below.cellFreqHz, 0.0);
        // A frequency of 0 says that no set supplies one, yet the gain is still worked out, for 90
        // Hz: about 11.16. Whoever configures the cell has to use the same 90 Hz in place of the
        // 0.
        EXPECT_NEAR (below.cellFreqGain, std::sqrt (1.0 + (1000.0 / 90.0) * (1000.0 / 90.0)), 1e-15);

        // Starts at 1 because the ratio of 2 above already reads entry 0.
        for (size_t j = 1; j < 4; ++j)
        {
            const auto atGrid = fetRatioSetFor (*t, fetRatioGrid[j], false, 44100.0);
            EXPECT_NEAR (atGrid.cellK, t->contCellK[j], 1e-15);
            EXPECT_NEAR (atGrid.cellP, t->contCellP[j], 1e-15);
        }

        // K interpolates in the logarithm, P linearly.
        const auto mid = fetRatioSetFor (*t, 16.0, false, 44100.0);
        // 16 is halfway between 12 and 20; halfway in the logarithm is the geometric mean, hence
        // the square root of the product.
        EXPECT_NEAR (mid.cellK, std::sqrt (t->contCellK[2] * t->contCellK[3]), 1e-15);
        EXPECT_NEAR (mid.cellP, 0.5 * (t->contCellP[2] + t->contCellP[3]), 1e-15);

        EXPECT_NEAR (fetRatioSetFor (*t, 20.4, false, 44100.0).cellK, t->contCellK[3], 1e-15);
    }
}

TEST (FetLatency, LookaheadAndLatencyPerRate)
{
    struct Case
    {
        double rate;
        int n;
        int latency;
    };
    // Below 60 kHz the oversampler costs 23 samples, from 60 kHz on 7.
    const Case cases[] = { { 44100.0, 44, 66 }, { 48000.0, 48, 70 }, { 96000.0, 96, 102 }, { 192000.0, 192, 198 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (fetLookaheadLength (c.rate), c.n);
        // The latency is lookahead plus oversampler delay less one sample: 44 + 23 - 1 = 66 at
        // 44.1 kHz and 96 + 7 - 1 = 102 at 96 kHz.
        EXPECT_EQ (fetLatency (c.rate, c.rate < 60000.0 ? 23 : 7), c.latency);
    }
    // A millisecond at 100 Hz is a tenth of a sample and would round to 0; the length never goes
    // below 1.
    EXPECT_EQ (fetLookaheadLength (100.0), 1);
    // Halves round away from zero on both sides, unlike round-to-even, which would give 2 and -2.
    EXPECT_EQ (fetNearest (2.5), 3);
    EXPECT_EQ (fetNearest (-2.5), -3);
}

TEST (FetSidechain, HighPassControlTiltsInsteadOfCutting)
{
    FetSidechain sc;
    sc.configure (studioFetTables, 25.0, 20000.0, 48000.0);
    EXPECT_FALSE (sc.isEmphasisOn());
    EXPECT_FALSE (sc.isLowPassOn());
    // With both filters off the sample must come through unchanged, so the comparison is exact.
    EXPECT_EQ (sc.process (0.25, 0), 0.25);

    sc.configure (studioFetTables, 26.0, 20000.0, 48000.0);
    EXPECT_TRUE (sc.isEmphasisOn());
    // The amount grows with the logarithm of the frequency: 26 Hz gives about 0.057, and 2000 Hz,
    // two decades above 20 Hz, gives 1.
    EXPECT_NEAR (sc.getAmount(), 0.5 * std::log10 (26.0 / 20.0), 1e-15);

    sc.configure (studioFetTables, 2000.0, 18000.0, 48000.0);
    EXPECT_TRUE (sc.isLowPassOn());
    EXPECT_NEAR (sc.getAmount(), 1.0, 1e-15);
    const auto& chain = sc.getEmphasis (0);
    // The gains are kept as the linear factor minus 1: 5.9 dB is 1.972, stored as 0.972.
    for (double g : chain.gains)
        EXPECT_NEAR (g, std::pow (10.0, 5.9 / 20.0) - 1.0, 1e-12);
    EXPECT_NEAR (chain.outputScale, std::pow (10.0, -9.14 / 20.0), 1e-12);

    // A constant level in the side chain settles at the output gain: the lows are only lowered.
    sc.reset();
    // One second lets the filters settle; channel 1 is used, whereas the call above ran on channel
    // 0.
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = sc.process (0.5, 1);
    // About 0.5·0.349 = 0.175: for a steady level the emphasis stages add nothing and only the
    // output scale remains.
    EXPECT_NEAR (y, 0.5 * std::pow (10.0, -9.14 / 20.0), 1e-6);

    FetSidechain v;
    v.configure (vintageFetTables, 2000.0, 20000.0, 48000.0);
    EXPECT_NEAR (v.getEmphasis (1).gains[0], std::pow (10.0, 5.52 / 20.0) - 1.0, 1e-12);
    EXPECT_NEAR (v.getEmphasis (1).outputScale, std::pow (10.0, -8.19 / 20.0), 1e-12);
}

TEST (FetCounter, StopsAtItsCeiling)
{
    // Starting two below the ceiling, the first two increments count and the other eight must
    // change nothing.
    FetCounter c (FetCounter::ceiling - 2);
    for (int i = 0; i < 10; ++i)
        c.increment();
    EXPECT_EQ ((int32_t) c, FetCounter::ceiling);
    c.clear();
    c.increment();
    EXPECT_EQ ((int32_t) c, 1);
    // Setting clamps at both ends, so the count stays within 0 and the ceiling whatever is passed
    // in, and a later increment cannot overflow.
    c.set (-5);
    EXPECT_EQ ((int32_t) c, 0);
    c.set (std::numeric_limits<int32_t>::max());
    EXPECT_EQ ((int32_t) c, FetCounter::ceiling);
}
