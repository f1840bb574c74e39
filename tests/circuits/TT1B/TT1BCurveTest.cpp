// Static maps of the fitted-curve model: gain computer, knob positions, lookups, stage limit.

#include "circuits/TT1B/TT1B.h"
#include "circuits/TT1B/TT1BTables.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/ExpStepPair.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Every ordered pair of the values as the two lanes of a pair form, each lane against the
// scalar form of its own value, to the bit.
template <typename Pair, typename Scalar>
void expectLanesEqualScalar (const std::vector<double>& values, Pair pairForm, Scalar scalarForm)
{
    for (double a : values)
        for (double b : values)
        {
            double lanes[2];
            pairForm (DoublePair::lanes (a, b)).store (lanes);
            EXPECT_EQ (lanes[0], scalarForm (a)) << a << " beside " << b;
            EXPECT_EQ (lanes[1], scalarForm (b)) << b << " beside " << a;
        }
}

// A four-lane form from four values to four results (AVX2).
using QuadForm = void (*) (const double* x, double* y, const TT1BCurve& c);

KV5R_QUADS_AVX2 void quadGain (const double* x, double* y, const TT1BCurve& c)
{
    tt1bGainComputer (DoubleQuad::load (x), c).store (y);
}

KV5R_QUADS_AVX2 void quadStep (const double* x, double* y, const TT1BCurve&)
{
    oneMinusExpNegative (DoubleQuad::load (x)).store (y);
}

KV5R_QUADS_AVX2 void quadDb (const double* x, double* y, const TT1BCurve&)
{
    fastToDb (DoubleQuad::load (x), -80.0).store (y);
}

KV5R_QUADS_AVX2 void quadLog (const double* x, double* y, const TT1BCurve&)
{
    fastLog (DoubleQuad::load (x)).store (y);
}

KV5R_QUADS_AVX2 void quadPow (const double* x, double* y, const TT1BCurve&)
{
    fastPow (DoubleQuad::load (x), DoubleQuad (-0.655)).store (y);
}

// Every ordered choice of four of the values as the four lanes, each lane against the scalar
// form of its own value, to the bit.
template <typename Scalar>
void expectQuadLanesEqualScalar (const std::vector<double>& values, QuadForm quadForm, const TT1BCurve& c, Scalar scalarForm)
{
    for (double a : values)
        for (double b : values)
            for (double d : values)
                for (double e : values)
                {
                    const double x[4] = { a, b, d, e };
                    double y[4];
                    quadForm (x, y, c);
                    for (int lane = 0; lane < 4; ++lane)
                        ASSERT_EQ (y[lane], scalarForm (x[lane])) << x[lane] << " in lane " << lane << " of " << a << ", " << b << ", " << d << ", " << e;
                }
}
} // namespace

TEST (TT1BCurve, DefaultStaticCurveValues)
{
    TT1B tt;
    EXPECT_NEAR (tt.staticCurve (-90.0), -90.5404, 1e-4);
    EXPECT_NEAR (tt.staticCurve (-30.0), -32.6115, 1e-4);
    EXPECT_NEAR (tt.staticCurve (-10.0), -24.4655, 1e-4);
    EXPECT_NEAR (tt.staticCurve (0.0), -21.5279, 1e-4);
}

TEST (TT1BCurve, OffsetTermOfTheFit)
{
    TT1B tt;
    tt.setThreshold (-20.81);
    tt.setRatio (1.5);
    EXPECT_NEAR (tt.staticCurve (-90.0), -90.0 - 0.08966, 1e-9);
    tt.setThreshold (0.0);
    EXPECT_NEAR (tt.staticCurve (-90.0), -90.0 + 0.2938, 1e-4);
    // Settings are clamped: a threshold of +6 dB and ratio 20 act as 0 dB and 10.
    TT1B a, b;
    a.setThreshold (6.0);
    a.setRatio (20.0);
    b.setThreshold (0.0);
    b.setRatio (10.0);
    EXPECT_EQ (a.staticCurve (-5.0), b.staticCurve (-5.0));
}

TEST (TT1BCurve, KnobPositions)
{
    TT1B tt;
    for (const auto& [ms, p] : { std::pair { 1.5, 0.0 }, std::pair { 0.5, 0.0 }, std::pair { 50.0, 0.5505 }, std::pair { 200.0, 1.0 }, std::pair { 300.0, 1.0 } })
    {
        tt.setAttack (ms);
        EXPECT_NEAR (tt.getAttackPosition(), p, 1e-4) << ms;
    }
    for (const auto& [ms, p] : { std::pair { 50.0, 0.0 }, std::pair { 2000.0, 0.6962 }, std::pair { 5000.0, 1.0 }, std::pair { 10000.0, 1.0 } })
    {
        tt.setRelease (ms);
        EXPECT_NEAR (tt.getReleasePosition(), p, 1e-4) << ms;
    }
}

TEST (TT1BCurve, LookupsStayInsideTheirTables)
{
    const auto& grid = tt1btables::releaseLawGrid;
    const auto top = tt1bSegment (grid, 1.0);
    EXPECT_EQ (top.index, (int) grid.size() - 2);
    EXPECT_EQ (top.t, 1.0);
    EXPECT_EQ (tt1bLinear (tt1btables::rateExponent, top), 1.05);
    EXPECT_DOUBLE_EQ (tt1bLogarithmic (tt1btables::rateBase, top), 1.7);

    const auto bottom = tt1bSegment (grid, -0.5);
    EXPECT_EQ (bottom.index, 0);
    EXPECT_EQ (bottom.t, 0.0);

    const auto inner = tt1bSegment (tt1btables::attackGrid, 0.2);
    EXPECT_EQ (inner.index, 1);
    EXPECT_EQ (inner.t, 0.0);
    const auto mid = tt1bSegment (tt1btables::attackGrid, 0.35);
    EXPECT_EQ (mid.index, 2);
    EXPECT_NEAR (mid.t, 0.5, 1e-12);
    EXPECT_NEAR (tt1bLogarithmic (tt1btables::attackBaseMs, mid), std::sqrt (4.2 * 7.2), 1e-12);

    const auto above = tt1bSegment (tt1btables::attackGrid, 3.0);
    EXPECT_EQ (above.index, 8);
    EXPECT_EQ (above.t, 1.0);
}

TEST (TT1BCurve, StageLimitIsContinuousMonotonicAndBounded)
{
    for (double y : { -1.999, -0.5, 0.0, 0.3, 1.2, 2.0 })
        EXPECT_EQ (softClipBeyondTwo (y), y);

    EXPECT_NEAR (softClipBeyondTwo (2.0 + 1e-9), 2.0, 1e-8);
    EXPECT_NEAR ((softClipBeyondTwo (2.0 + 1e-6) - 2.0) / 1e-6, 1.0, 1e-5); // slope 1 at the joint
    double previous = softClipBeyondTwo (0.0);
    for (double y = 0.001; y < 20.0; y += 0.001)
    {
        const double v = softClipBeyondTwo (y);
        ASSERT_GE (v, previous) << y;
        ASSERT_LE (v, 3.0) << y;
        ASSERT_EQ (softClipBeyondTwo (-y), -v) << y;
        previous = v;
    }
    EXPECT_EQ (softClipBeyondTwo (1e30), 3.0);
}

TEST (TT1BCurve, TraitsAreTheCircuitRowWhateverTheSettings)
{
    TT1B tt;
    EXPECT_TRUE (tt.getTraits() == circuitTraitsFor (circuitTT1B));
    tt.setArSelect (0);
    tt.setRatio (10.0);
    tt.prepare (96000.0, 16);
    EXPECT_TRUE (tt.getTraits() == circuitTraitsFor (circuitTT1B));
    EXPECT_EQ (tt.getGainReductionB(), tt.getGainReduction());
    EXPECT_EQ (tt.getGainReductionC(), tt.getGainReduction());
}

TEST (TT1BCurve, PairedGainComputerEqualsTheScalarOneAtEveryEdge)
{
    // Curves with narrow and wide knees; levels on, just inside and just outside both knee
    // edges, at the threshold, far below (no reduction) and far above (the 60 dB clamp).
    for (const auto& [threshold, ratio] : { std::pair { -30.0, 4.0 }, std::pair { -60.0, 10.0 }, std::pair { 0.0, 1.5 } })
    {
        const TT1BCurve c = tt1bCurveFor (threshold, ratio);
        const double low = c.fittedThreshold - 0.5 * c.kneeWidth, high = c.fittedThreshold + 0.5 * c.kneeWidth;
        const std::vector<double> levels { low, std::nextafter (low, 0.0), std::nextafter (low, -1e9), high, std::nextafter (high, 1e9),
                                           std::nextafter (high, -1e9), c.fittedThreshold, -80.0, 400.0 };
        expectLanesEqualScalar (
            levels, [&] (DoublePair v) { return tt1bGainComputer (v, c); }, [&] (double v) { return tt1bGainComputer (v, c); });
    }
}

TEST (TT1BCurve, PairedStepEqualsTheScalarOneOnBothSidesOfTheSeries)
{
    // Lanes below 1/16 take the series, the rest the exponential; mixed pairs take both.
    const std::vector<double> x { 0.0, 1e-7, 0.01, std::nextafter (0.0625, 0.0), 0.0625, 0.2, 3.0 };
    expectLanesEqualScalar (
        x, [] (DoublePair v) { return oneMinusExpNegative (v); }, [] (double v) { return oneMinusExpNegative (v); });
}

TEST (TT1BCurve, FourLaneFormsEqualTheScalarOnesAtEveryEdge)
{
    KV5R_SKIP_WITHOUT_ENCODING (SimdEncoding::avx2);
    // The gain computer at the knee's edges (as the pair test above), the step on both sides of
    // its series, decibels on both sides of the detectors' floor, the log from the smallest normal
    // to the largest values and about 1, and the power law over its range.
    for (const auto& [threshold, ratio] : { std::pair { -30.0, 4.0 }, std::pair { -60.0, 10.0 }, std::pair { 0.0, 1.5 } })
    {
        const TT1BCurve c = tt1bCurveFor (threshold, ratio);
        const double low = c.fittedThreshold - 0.5 * c.kneeWidth, high = c.fittedThreshold + 0.5 * c.kneeWidth;
        const std::vector<double> levels { low, std::nextafter (low, 0.0), std::nextafter (low, -1e9), high, std::nextafter (high, 1e9),
                                           std::nextafter (high, -1e9), c.fittedThreshold, -80.0, 400.0 };
        expectQuadLanesEqualScalar (levels, quadGain, c, [&] (double v) { return tt1bGainComputer (v, c); });
    }
    const TT1BCurve unused;
    expectQuadLanesEqualScalar ({ 0.0, 1e-7, 0.01, std::nextafter (0.0625, 0.0), 0.0625, 0.2, 3.0 }, quadStep, unused,
                                [] (double v) { return oneMinusExpNegative (v); });
    expectQuadLanesEqualScalar ({ 0.0, 1e-7, std::nextafter (1e-7, 1.0), 3e-5, 0.5, 1.0, 9.5 }, quadDb, unused,
                                [] (double v) { return fastToDb (v, -80.0); });
    expectQuadLanesEqualScalar ({ std::numeric_limits<double>::min(), 1e-300, 1e-7, 0.5, std::nextafter (1.0, 0.0), 1.0,
                                  std::nextafter (1.0, 2.0), 1.5, std::nextafter (2.0, 0.0), 1e10, 1.7e308 },
                                quadLog, unused, [] (double v) { return fastLog (v); });
    expectQuadLanesEqualScalar ({ 2.0, std::nextafter (2.0, 3.0), 5.3, 17.0, 31.9, 32.0, 0.4, 2.5 }, quadPow, unused,
                                [] (double v) { return fastPow (v, -0.655); });
}
