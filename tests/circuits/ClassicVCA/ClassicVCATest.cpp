/*
 * Pins the knob-to-ratio law and then the compressor built on it with numbers worked out by hand.
 * The ratio tests call ratioFromKnob directly, and later tests take their expected reductions from
 * that same law, so a change to its curve moves those expectations too. Level tests send steady
 * tones through settledReduction, which lets the detector settle before averaging the reported
 * reduction. Each test builds its own circuits, because detector state carries over from one
 * process call to the next.
 */
#include "circuits/ClassicVCA/ClassicVCA.h"
#include "circuits/ClassicVCA/ClassicVcaRatio.h"
#include "circuits/CircuitTestKit.h"

#include <gtest/gtest.h>

using namespace circuittest;

namespace
{
std::unique_ptr<ICompressorCircuit> makeClassic() { return std::make_unique<ClassicVCA>(); }

// Knob value whose warped position is p (the inverse of the knob warp).
double knobForPosition (double p) { return 1.0 + 39.0 * std::pow (p, 1.0 / 0.28); }

// Starts on the positive half of the cycle. Both halves have the same magnitude, so the RMS level
// equals the amplitude, with no square root of two as for a sine.
Stereo square (double hz, double amplitude, double sampleRate, size_t n)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double phase = std::fmod (hz * (double) i / sampleRate, 1.0);
        s.left[i] = s.right[i] = (float) (phase < 0.5 ? amplitude : -amplitude);
    }
    return s;
}

// Mean gain reduction (dB, positive) over the second half of a steady tone.
double settledReduction (ClassicVCA& c, Stereo s)
{
    // The first half runs in blocks and its readings are dropped, so the attack does not enter the
    // mean. The signal must not be empty, or the mean divides zero by zero.
    const size_t half = s.size() / 2;
    Stereo first (half), second (s.size() - half);
    std::copy (s.left.begin(), s.left.begin() + (long) half, first.left.begin());
    std::copy (s.right.begin(), s.right.begin() + (long) half, first.right.begin());
    run (c, first);
    double sum = 0.0;
    int count = 0;
    for (size_t i = half; i < s.size(); ++i)
    {
        // One-sample calls give a reading for every sample. Processing is in place, so it works on
        // copies.
        float l = s.left[i], r = s.right[i];
        c.process (&l, &r, nullptr, nullptr, 1);
        // The circuit reports reduction as a negative number, and subtracting makes the mean
        // positive.
        sum -= c.getGainReduction();
        ++count;
    }
    return sum / count;
}
} // namespace

TEST (ClassicVcaRatio, PassesThroughTheMeasuredBreakpoints)
{
    // On the warped knob axis the law meets each measured ratio (plus the 0.001 offset that
    // keeps the logarithm finite at ratio 1); the ends are exact.
    const double positions[] = { 0.2, 0.35, 0.5, 0.65, 0.8, 0.95 };
    const double ratios[] = { 2.09, 3.05, 4.24, 5.96, 9.5, 42.4 };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR (ratioFromKnob (knobForPosition (positions[i])), ratios[i] + 0.001, 1e-9) << positions[i];

    EXPECT_EQ (ratioFromKnob (1.0), 1.0);
    EXPECT_EQ (ratioFromKnob (40.0), 120.0);
}

TEST (ClassicVcaRatio, PanelExamplesAndRange)
{
    struct Case
    {
        double knob, ratio, tolerance;
    };
    // Knob values below 1 give the ratio of the lower end, and values above 40 that of the upper
    // end.
    const Case cases[] = { { 2.0, 3.10, 0.01 }, { 4.0, 4.12, 0.01 }, { 10.0, 6.20, 0.01 }, { 20.0, 11.24, 0.01 }, { 0.0, 1.0, 0.0 }, { -5.0, 1.0, 0.0 }, { 55.0, 120.0, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (ratioFromKnob (c.knob), c.ratio, c.tolerance) << "knob " << c.knob;

    EXPECT_EQ (ratioFromKnob (std::nan ("")), 1.0);

    double previous = ratioFromKnob (1.0);
    for (double knob = 1.01; knob < 40.0; knob += 0.01)
    {
        const double r = ratioFromKnob (knob);
        ASSERT_GE (r, previous) << knob;
        ASSERT_GE (r, 1.0);
        // The upper bound leaves room for the 0.001 offset just below full travel, where the exact
        // end value of 120 does not yet apply.
        ASSERT_LE (r, 120.001);
        previous = r;
    }
}

TEST (ClassicVCA, DefaultsRatioAndStaticCurve)
{
    ClassicVCA c;
    EXPECT_EQ (c.getSampleRate(), 44100.0);
    EXPECT_EQ (c.getInputGain(), 1.0);
    // The start ratio is a plain 4.0 that has not gone through the knob law; setting the knob to 4
    // gives about 4.12.
    EXPECT_EQ (c.getRatio(), 4.0);
    EXPECT_EQ (c.staticCurve (-40.0), -40.0); // threshold starts at -30 dB
    // An input of -10 dB is 20 dB over the threshold, and ratio 4 leaves 5 dB of that, so the
    // output is -25 dB.
    EXPECT_DOUBLE_EQ (c.staticCurve (-10.0), -30.0 + 20.0 / 4.0);

    c.setRatio (4.0);
    const double r = ratioFromKnob (4.0);
    EXPECT_EQ (c.getRatio(), r);
    c.setThreshold (-20.0);
    EXPECT_DOUBLE_EQ (c.staticCurve (0.0), 0.0 - (1.0 - 1.0 / r) * 20.0);

    c.setRatio (1.0);
    EXPECT_EQ (c.staticCurve (0.0), 0.0);

    // Full travel is ratio 120, still a finite slope (1 applies only from 1000 up).
    c.setRatio (40.0);
    EXPECT_DOUBLE_EQ (c.staticCurve (0.0), 0.0 - (1.0 - 1.0 / 120.0) * 20.0);
}

TEST (ClassicVCA, LatencyAndAlignment)
{
    // A threshold of 0 dB keeps the 0.25 impulse, about -12 dB, and the quiet tones out of
    // compression, which would disturb the level comparison.
    const auto configure = [] (ICompressorCircuit& c) { c.setThreshold (0.0); };
    expectAlignedAtLatency (configure, makeClassic, 44100.0, 23);
    expectAlignedAtLatency (configure, makeClassic, 48000.0, 23);
    expectAlignedAtLatency (configure, makeClassic, 96000.0, 7);
}

TEST (ClassicVCA, RmsDetectorTreatsSineAndSquareOfEqualRmsAlike)
{
    const double rate = 48000.0;
    const size_t n = 24000;
    auto measure = [&] (Stereo s) {
        ClassicVCA c;
        c.prepare (rate, 512);
        c.setThreshold (-30.0);
        c.setRatio (10.0);
        return settledReduction (c, std::move (s));
    };

    // Equal RMS (-15 dB); a peak detector would see the sine 3 dB hotter.
    const double rmsLevel = std::pow (10.0, -15.0 / 20.0);
    const double sineReduction = measure (sine (997.0, rmsLevel * std::sqrt (2.0), rate, n));
    const double squareReduction = measure (square (1000.0, rmsLevel, rate, n));
    // The level is 15 dB over the threshold and knob 10 means ratio 6.20, so about 12.6 dB is
    // expected. A detector reading 3 dB more would add about 2.5 dB, far outside the tolerances.
    const double expected = 15.0 * (1.0 - 1.0 / ratioFromKnob (10.0));
    EXPECT_NEAR (sineReduction, expected, 0.2);
    EXPECT_NEAR (squareReduction, expected, 0.2);
    EXPECT_NEAR (sineReduction, squareReduction, 0.1);
}

TEST (ClassicVCA, SettlesAtTheStaticReduction)
{
    // A sine whose RMS level is 10 dB above the threshold, knob 4.
    ClassicVCA c;
    c.prepare (44100.0, 512);
    c.setRatio (4.0);
    // The threshold stays at its start value of -30 dB, so an RMS level of -20 dB is 10 dB over
    // and the reduction about 7.6 dB.
    const double amplitude = std::pow (10.0, -20.0 / 20.0) * std::sqrt (2.0);
    const double reduction = settledReduction (c, sine (1000.0, amplitude, 44100.0, 22050));
    EXPECT_NEAR (reduction, 10.0 * (1.0 - 1.0 / 4.12), 0.1);
    EXPECT_LT (c.getMeter(), 0.0);
}

TEST (ClassicVCA, GainNeverFallsBelowMinus60Db)
{
    const double rate = 48000.0;
    ClassicVCA c;
    c.prepare (rate, 512);
    c.setThreshold (-100.0);
    c.setRatio (40.0);
    Stereo s = sine (1000.0, 1.0, rate, 19200);
    run (c, s);
    // A full-scale sine has an RMS level of about -3 dB, 97 dB over the threshold, so ratio 120
    // asks for about 96 dB. The reading reports this request, not the limited gain.
    EXPECT_GT (-c.getGainReduction(), 90.0); // the computer asks for far more than 60 dB
    const double outputDb = toDb (rms (s.left, 9600, 19200)) - toDb (1.0 / std::sqrt (2.0));
    EXPECT_NEAR (outputDb, -60.0, 0.2);
}

TEST (ClassicVCA, SideChainHighPassSetsTheDetectorEmphasis)
{
    ClassicVCA c;
    c.setScHighPass (25.0);
    EXPECT_FALSE (c.isEmphasisActive());
    EXPECT_EQ (c.getEmphasisAmount(), 0.0);
    c.setScHighPass (200.0);
    EXPECT_NEAR (c.getEmphasisAmount(), 0.5, 1e-12);
    c.setScHighPass (2000.0);
    EXPECT_TRUE (c.isEmphasisActive());
    EXPECT_NEAR (c.getEmphasisAmount(), 1.0, 1e-12);

    // Full emphasis tilts the detector: lows count less, highs more.
    const double rate = 48000.0;
    // At the start threshold of -30 dB, a 0.3 sine is about 16.5 dB over, so an unweighted
    // detector gives nearly 14 dB of reduction. That leaves room for a 3 dB shift either way.
    auto reductionFor = [&] (double hz, double scHz) {
        ClassicVCA v;
        v.prepare (rate, 512);
        v.setScHighPass (scHz);
        v.setRatio (10.0);
        return settledReduction (v, sine (hz, 0.3, rate, 24000));
    };
    EXPECT_LT (reductionFor (100.0, 2000.0), reductionFor (100.0, 20.0) - 3.0);
    EXPECT_GT (reductionFor (6000.0, 2000.0), reductionFor (6000.0, 20.0) + 3.0);
}

TEST (ClassicVCA, TraitsAreTheCircuitRow)
{
    ClassicVCA c;
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitClassicVCA));
    c.setRatio (30.0);
    c.setScHighPass (900.0);
    c.setScListen (true);
    c.prepare (96000.0, 64);
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitClassicVCA));
    EXPECT_EQ (c.getGainReductionB(), c.getGainReduction());
    EXPECT_EQ (c.getGainReductionC(), c.getGainReduction());
}
