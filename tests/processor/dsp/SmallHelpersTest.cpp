/*
 * Checks small signal-processing building blocks one at a time: delay line, one-pole filter, soft
 * clipper, high shelf, biquad, emphasis chain and the two-lane guards. The design functions fill
 * in coefficients and leave running state alone, while the processing objects keep their own
 * state. The shelf is therefore judged from its coefficients through biquadGainDb, and the filters
 * and the delay line are stepped sample by sample. Expected values come from closed formulas or
 * short hand calculations.
 */
#include "processor/dsp/EmphasisChain.h"
#include "processor/dsp/HighShelf.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/ShortDelayLine.h"
#include "processor/dsp/SoftClip.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/PairGuards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <tuple>

namespace
{
using brovane::pi;

// Magnitude in dB of a biquad at f Hz.
double biquadGainDb (const BiquadCoefficients& c, double f, double sampleRate)
{
    // z1 stands for a delay of one sample at f. The denominator starts with 1.0, so the
    // coefficients must already be divided by a0.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

TEST (ShortDelayLine, DelaysByItsSettingAndClamps)
{
    for (int d : { 0, 1, 7, 23, 63 })
    {
        ShortDelayLine line;
        line.setDelay (d);
        for (int i = 0; i < 200; ++i)
        {
            // Feeding i + 1 keeps the first sample apart from the zeros of an empty line: with a
            // delay of 7, outputs 0 to 6 are 0 and output 7 is 1.
            const double out = line.process ((double) (i + 1));
            ASSERT_EQ (out, i >= d ? (double) (i + 1 - d) : 0.0) << "delay " << d << " sample " << i;
        }
    }

    ShortDelayLine line;
    line.setDelay (100);
    EXPECT_EQ (line.getDelay(), 63);
    line.setDelay (-5);
    EXPECT_EQ (line.getDelay(), 0);
}

TEST (ShortDelayLine, ClearZeroesRingAndKeepsDelay)
{
    ShortDelayLine line;
    line.setDelay (23);
    for (int i = 0; i < 40; ++i)
        line.process (1.0);
    line.clear();
    EXPECT_EQ (line.getDelay(), 23);
    EXPECT_EQ (line.getWritePosition(), 0);
    for (int i = 0; i < 23; ++i)
        ASSERT_EQ (line.process (0.5), 0.0);
    EXPECT_EQ (line.process (0.5), 0.5);
}

TEST (ShortDelayLine, WritePositionStaysBoundedOnLongRuns)
{
    // A counter that only grows would overflow after about 13.5 hours at 44.1 kHz.
    ShortDelayLine line;
    line.setDelay (7);
    for (int i = 0; i < 100000; ++i)
    {
        const double out = line.process ((double) i);
        ASSERT_TRUE (line.getWritePosition() >= 0 && line.getWritePosition() < 64);
        if (i >= 7)
        {
            ASSERT_EQ (out, (double) (i - 7));
        }
    }
}

TEST (OnePoleFilter, LowPassAndHighPassAtDc)
{
    OnePoleFilter lp;
    lp.setCutoff (100.0, 48000.0);
    EXPECT_DOUBLE_EQ (lp.a, std::exp (-2.0 * pi * 100.0 / 48000.0));
    // The copy has the same coefficient, so both filters split the same step: the low pass settles
    // at 1 and the high pass at 0.
    OnePoleFilter hp = lp;
    hp.highPass = true;

    double l = 0.0, h = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        l = lp.process (1.0);
        h = hp.process (1.0);
    }
    EXPECT_NEAR (l, 1.0, 1e-9);
    EXPECT_NEAR (h, 0.0, 1e-9);

    // First sample of a step: low = (1 - a)·x.
    OnePoleFilter fresh;
    fresh.a = 0.25;
    EXPECT_DOUBLE_EQ (fresh.process (2.0), 1.5);
    fresh.reset();
    EXPECT_EQ (fresh.state, 0.0);
    EXPECT_EQ (OnePoleFilter::coefficientFor (100.0, 0.0), 0.0);
}

TEST (SoftClip, KeyValuesAndShape)
{
    EXPECT_DOUBLE_EQ (softClip (3.0), 1.0);
    EXPECT_DOUBLE_EQ (softClip (-3.0), -1.0);
    EXPECT_DOUBLE_EQ (softClip (-4.0), -1.0);
    EXPECT_DOUBLE_EQ (softClip (10.0), 1.0);
    EXPECT_DOUBLE_EQ (softClip (0.0), 0.0);

    double previous = softClip (-3.5);
    for (double x = -3.5; x <= 3.5; x += 0.01)
    {
        const double y = softClip (x);
        ASSERT_GE (y, previous - 1e-15) << x;        // monotone
        ASSERT_NEAR (y, -softClip (-x), 1e-15) << x; // odd
        ASSERT_NEAR (y, std::tanh (x), 0.025) << x;  // close to tanh
        previous = y;
    }
}

TEST (HighShelf, ZeroGainIsIdentity)
{
    BiquadCoefficients c;
    designHighShelf (c, 5000.0, 0.0, 48000.0);
    // At 0 dB numerator and denominator are equal and cancel, so b1 and b2 need only match a1 and
    // a2, not be 0.
    EXPECT_NEAR (c.b0, 1.0, 1e-15);
    EXPECT_NEAR (c.b1, c.a1, 1e-15);
    EXPECT_NEAR (c.b2, c.a2, 1e-15);
}

TEST (HighShelf, ShelfGainsAtDcAndNyquist)
{
    for (double gainDb : { -6.0, 1.2, 12.0 })
    {
        BiquadCoefficients c;
        designHighShelf (c, 3000.0, gainDb, 44100.0);
        // The probes sit just beside 0 Hz and 22050 Hz, the two ends of the band. A 12 dB shelf
        // must read 0 dB, 12 dB and, at its corner, 6 dB.
        EXPECT_NEAR (biquadGainDb (c, 1e-3, 44100.0), 0.0, 1e-6) << gainDb;
        EXPECT_NEAR (biquadGainDb (c, 22049.999, 44100.0), gainDb, 1e-3) << gainDb;
        EXPECT_NEAR (biquadGainDb (c, 3000.0, 44100.0), gainDb / 2.0, 0.05) << gainDb; // mid-point at the corner
    }
}

TEST (HighShelf, UnusableArgumentsGiveIdentity)
{
    for (double rate : { 0.0, -1.0, std::nan ("") })
    {
        // Values unlike the identity are put in first, so a design that returned without writing
        // would be noticed.
        BiquadCoefficients c { 2.0, 3.0, 4.0, 5.0, 6.0 };
        designHighShelf (c, 1000.0, 3.0, rate);
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }
}

TEST (BiquadState, TransposedDirectFormTwo)
{
    const BiquadCoefficients c { 0.5, 0.25, 0.125, -0.5, 0.25 };
    BiquadState s;
    // Impulse response by hand: y0 = b0, y1 = b1 - a1·y0, y2 = b2 - a1·y1 - a2·y0.
    const double y0 = s.process (c, 1.0);
    const double y1 = s.process (c, 0.0);
    const double y2 = s.process (c, 0.0);
    // In numbers: y1 = 0.25 + 0.25 = 0.5 and y2 = 0.125 + 0.25 - 0.125 = 0.25.
    EXPECT_DOUBLE_EQ (y0, 0.5);
    EXPECT_DOUBLE_EQ (y1, 0.25 + 0.5 * 0.5);
    EXPECT_DOUBLE_EQ (y2, 0.125 + 0.5 * y1 - 0.25 * y0);
}

TEST (EmphasisChain, AmountZeroIsInactiveAndNeutral)
{
    EmphasisChain chain;
    designEmphasisChain (chain, { 100.0, 300.0, 1000.0, 3000.0, 8000.0 }, 2.0, 1.0, -3.0, 0.0, 48000.0);
    EXPECT_FALSE (chain.active);
    for (double g : chain.gains)
        EXPECT_EQ (g, 0.0);
    EXPECT_EQ (chain.outputScale, 1.0);
    // The filters are designed even at amount 0; only the gains, the output scale and the active
    // flag go neutral.
    for (const auto& s : chain.stages)
    {
        EXPECT_TRUE (s.highPass);
        EXPECT_GT (s.a, 0.0);
    }
}

TEST (EmphasisChain, GainsScaleWithAmountAndDesignKeepsState)
{
    EmphasisChain chain;
    const std::array<double, 5> bands { 100.0, 300.0, 1000.0, 3000.0, 8000.0 };
    designEmphasisChain (chain, bands, 2.0, 1.0, -3.0, 0.5, 48000.0);
    EXPECT_TRUE (chain.active);
    // The amount scales the dB figures before conversion: 2 dB at 0.5 is 1 dB, stored as gain
    // minus 1, about 0.122. The last band adds the extra 1 dB first, (2 + 1)·0.5 = 1.5 dB, and the
    // output scale is -3·0.5 = -1.5 dB, about 0.841.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (chain.gains[(size_t) k], std::pow (10.0, 1.0 / 20.0) - 1.0, 1e-15);
    EXPECT_NEAR (chain.gains[4], std::pow (10.0, 1.5 / 20.0) - 1.0, 1e-15);
    EXPECT_NEAR (chain.outputScale, std::pow (10.0, -1.5 / 20.0), 1e-15);
    EXPECT_DOUBLE_EQ (chain.stages[2].a, std::exp (-2.0 * pi * 1000.0 / 48000.0));

    // DC passes the high-pass stages untouched, so it sees only the output scale.
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = chain.process (1.0);
    EXPECT_NEAR (y, chain.outputScale, 1e-6);

    // A redesign in mid-signal must leave the filter state alone, since clearing it would make the
    // output jump.
    const double stateBefore = chain.stages[0].state;
    designEmphasisChain (chain, bands, 2.0, 1.0, -3.0, 1.0, 48000.0);
    EXPECT_EQ (chain.stages[0].state, stateBefore);

    // Non-finite design figures count as 0 instead of poisoning the audio.
    designEmphasisChain (chain, bands, std::nan (""), 1.0, 0.0, std::nan (""), 48000.0);
    EXPECT_FALSE (chain.active);
    EXPECT_EQ (chain.outputScale, 1.0);
}

TEST (PairGuards, LanesAreGuardedAndShapedOneByOne)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double big = std::numeric_limits<double>::max();
    struct Case
    {
        double left, right, guardedLeft, guardedRight;
    };
    // The largest finite value and the smallest positive one must pass; only NaN and infinities
    // become 0, and the other lane is not touched.
    for (const Case c : { Case { 0.5, -2.0, 0.5, -2.0 }, Case { std::nan (""), 3.0, 0.0, 3.0 }, Case { big, -inf, big, 0.0 },
                          Case { -big, inf, -big, 0.0 }, Case { 4.9e-324, -0.0, 4.9e-324, -0.0 } })
    {
        double out[2];
        laneFiniteOrZero (DoublePair::lanes (c.left, c.right)).store (out);
        EXPECT_EQ (out[0], c.guardedLeft) << c.left;
        EXPECT_EQ (out[1], c.guardedRight) << c.right;
    }

    // Within the limit both lanes pass as they are; beyond it in either lane, each lane is shaped.
    const auto halve = [] (double v) { return 0.5 * v; };
    // A value exactly on the limit, here -1.0, still counts as within. In the second case 0.2 is
    // halved to 0.1 although only the other lane is beyond.
    for (const auto& [left, right, shaped] :
         { std::tuple { 0.3, -1.0, false }, std::tuple { 1.5, 0.2, true }, std::tuple { 0.2, -1.5, true } })
    {
        double out[2];
        laneShapedBeyond (DoublePair::lanes (left, right), 1.0, halve).store (out);
        EXPECT_EQ (out[0], shaped ? 0.5 * left : left);
        EXPECT_EQ (out[1], shaped ? 0.5 * right : right);
    }
}
