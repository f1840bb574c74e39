#include "processor/dsp/ExpStep.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/DoubleQuad.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Largest relative error of fastExp against std::exp over uniform samples of lo..hi, scalar and
// paired (both lanes checked, and each lane equal to the scalar result).
double worstExpError (double lo, double hi)
{
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> pick (lo, hi);
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        const double x[2] = { pick (random), pick (random) };
        double paired[2];
        fastExp (DoublePair::load (x)).store (paired);
        for (int lane = 0; lane < 2; ++lane)
        {
            const double scalar = fastExp (x[lane]);
            EXPECT_EQ (paired[lane], scalar) << "x " << x[lane];
            worst = std::max (worst, std::abs (scalar - std::exp (x[lane])) / std::exp (x[lane]));
        }
    }
    return worst;
}

// Largest absolute error of fastLog against std::log for x = e^u, u uniform in lo..hi.
double worstLogError (double lo, double hi)
{
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> pick (lo, hi);
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        const double x[2] = { std::exp (pick (random)), std::exp (pick (random)) };
        double paired[2];
        fastLog (DoublePair::load (x)).store (paired);
        for (int lane = 0; lane < 2; ++lane)
        {
            const double scalar = fastLog (x[lane]);
            EXPECT_EQ (paired[lane], scalar) << "x " << x[lane];
            const double reference = std::log (x[lane]);
            worst = std::max (worst, std::abs (scalar - reference) / std::max (1.0, std::abs (reference)));
        }
    }
    return worst;
}
} // namespace

TEST (FastExpLog, ExpMatchesTheLibraryToTheLastBitsOverItsRange)
{
    struct Range
    {
        double lo, hi;
    };
    for (const Range r : { Range { -1e-3, 1e-3 }, Range { -1.0, 1.0 }, Range { -40.0, 40.0 }, Range { -708.0, 709.0 } })
        EXPECT_LT (worstExpError (r.lo, r.hi), 1e-15) << r.lo << ".." << r.hi;

    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_NEAR (fastExp (1.0), std::exp (1.0), 4e-16 * std::exp (1.0));
    // Beyond the range the argument is clamped: no overflow to infinity, no denormal.
    EXPECT_EQ (fastExp (1000.0), fastExp (709.0));
    EXPECT_TRUE (std::isfinite (fastExp (1000.0)));
    EXPECT_EQ (fastExp (-1000.0), fastExp (-708.0));
    EXPECT_GT (fastExp (-1000.0), 0.0);
    EXPECT_TRUE (std::isnormal (fastExp (-1000.0)));
}

TEST (FastExpLog, LogMatchesTheLibraryInAbsoluteTerms)
{
    struct Range
    {
        double lo, hi;
    };
    // Close to 1, across a few octaves, and across the whole normal range.
    for (const Range r : { Range { -1e-6, 1e-6 }, Range { -3.0, 3.0 }, Range { -700.0, 700.0 } })
        EXPECT_LT (worstLogError (r.lo, r.hi), 1e-15) << r.lo << ".." << r.hi;

    EXPECT_NEAR (fastLog (1.0), 0.0, 1e-17);
    EXPECT_NEAR (fastLog (2.0), std::log (2.0), 2e-16);
    // Exactly at the table's interval edges and the ends of the mantissa.
    for (const double x : { 1.0 + 1.0 / 128.0, 1.5, 2.0 - 1e-15, 1e-300, 1e300 })
        EXPECT_NEAR (fastLog (x), std::log (x), 1e-15 * std::max (1.0, std::abs (std::log (x)))) << x;
}

TEST (FastExpLog, DecibelsAndPowerFollowFromExpAndLog)
{
    // The scaled argument rounds once more, so the error grows with the size of the exponent.
    for (const double dB : { -120.0, -30.0, -0.5, 0.0, 6.0, 24.0 })
    {
        EXPECT_NEAR (fastDbToGain (dB), std::pow (10.0, dB / 20.0), 1e-14 * std::pow (10.0, dB / 20.0)) << dB;
        EXPECT_NEAR (fastGainToDb (std::pow (10.0, dB / 20.0)), dB, 1e-13) << dB;
    }
    for (const double x : { 1e-4, 0.4, 1.0, 2.5, 32.0 })
        for (const double y : { -0.655, 0.4, 1.3, 1.6 })
            EXPECT_NEAR (fastPow (x, y), std::pow (x, y), 1e-14 * std::pow (x, y)) << x << "^" << y;
}

TEST (FastExpLog, OnePoleStepMatchesOneMinusExpOnBothSidesOfTheSeries)
{
    // Steps of 1 ms at 768 kHz up to an instant follower, and both sides of the series' end.
    for (const double x : { 0.0, 1e-9, 1.3e-6, 2.2e-4, 0.004, 0.03, 0.0625 - 1e-12, 0.0625, 0.2, 1.0, 12.0 })
    {
        const double exact = -std::expm1 (-x);
        EXPECT_NEAR (oneMinusExpNegative (x), exact, 4e-16 * exact + (x < 0.0625 ? 0.0 : 1e-15)) << x;
    }
}

namespace
{
KV5R_QUADS_AVX2 void quadForms (const double* x, const double* y, double* exps, double* logs)
{
    fastExp (DoubleQuad::load (x)).store (exps);
    fastLog (DoubleQuad::load (y)).store (logs);
}
} // namespace

TEST (FastExpLog, FourLaneFormsGiveThePairFormsBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (SimdEncoding::avx2);
    // Arguments over exp's whole range and beyond its clamps, and logs of tiny to huge normals,
    // with the fixed points where the tables and the clamps turn.
    std::mt19937_64 random (5);
    std::uniform_real_distribution<double> wide (-760.0, 760.0), exponent (-706.0, 708.0), near (-1e-3, 1e-3);
    std::vector<double> x = { 0.0, -708.0, 709.0, -1e4, 1e4, 1e-300, -1e-300, 0.5 * fastmath::ln2Hi / 128.0 };
    std::vector<double> y = { 1.0, 2.0, 0.5, 2.2250738585072014e-308, 1.7e308, 1.0 + 1e-15, 1.0 - 1e-16, 1.0 / 3.0 };
    for (int i = 0; i < 40000; ++i)
    {
        x.push_back (i % 4 == 0 ? near (random) : wide (random));
        y.push_back (i % 4 == 0 ? 1.0 + near (random) : std::exp (exponent (random)));
    }
    for (size_t n = 0; n + 4 <= x.size(); n += 4)
    {
        double exps[4], logs[4], pairExps[4], pairLogs[4];
        quadForms (x.data() + n, y.data() + n, exps, logs);
        for (int half = 0; half < 4; half += 2)
        {
            fastExp (DoublePair::load (x.data() + n + half)).store (pairExps + half);
            fastLog (DoublePair::load (y.data() + n + half)).store (pairLogs + half);
        }
        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_EQ (exps[lane], pairExps[lane]) << "x " << x[n + lane];
            ASSERT_EQ (logs[lane], pairLogs[lane]) << "y " << y[n + lane];
        }
    }
}
