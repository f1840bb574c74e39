#include "circuits/TT2A/TT2A.h"
#include "circuits/CircuitTestKit.h"
#include "processor/dsp/ToneFilters.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>

using namespace circuittest;

namespace
{
std::unique_ptr<ICompressorCircuit> makeOpto() { return std::make_unique<TT2A>(); }

// Magnitude (dB) of a biquad at hz for the rate.
double responseDb (const BiquadCoefficients& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    const auto num = c.b0 + c.b1 * z1 + c.b2 * z1 * z1;
    const auto den = 1.0 + c.a1 * z1 + c.a2 * z1 * z1;
    return toDb (std::abs (num / den));
}
} // namespace

TEST (TT2A, LatencyIsLookaheadPlusOversampler)
{
    struct Case
    {
        double rate;
        int lookahead, latency;
    };
    const Case cases[] = { { 44100.0, 71, 93 }, { 48000.0, 77, 99 }, { 96000.0, 154, 160 } };
    const auto configure = [] (ICompressorCircuit& c) { c.setThreshold (0.0); };
    for (const auto& k : cases)
    {
        TT2A c;
        c.prepare (k.rate, 512);
        EXPECT_EQ (c.getLookahead(), k.lookahead);
        EXPECT_EQ (c.getLatency(), k.latency);
        expectAlignedAtLatency (configure, makeOpto, k.rate, k.latency);
    }
}

TEST (TT2A, OpticalCurveInCompressAndLimitMode)
{
    struct Case
    {
        double level, threshold;
        bool limit;
        double reduction;
    };
    const Case cases[] = {
        { -30.0, -30.0, false, 0.0 },                // at the threshold
        { -40.0, -30.0, true, 0.0 },                 // below it
        { -20.0, -30.0, false, 5.690494112124553 },  // 0.32·10^1.25
        { -20.0, -30.0, true, 6.145733641094518 },   // times 1.08
        { -20.0, -60.0, false, 31.577012975915864 }, // low threshold: pulled toward 30 dB
        { -30.0, -60.0, false, 24.576480671144786 },
        { 0.0, -60.0, false, 46.87437181965875 },
        { 0.0, -60.0, true, 49.95232156523145 },
        { 0.0, -40.0, false, 30.84190403734731 },
        { -10.0, -40.0, true, 24.53643698200478 },
        { 20.0, -10.0, false, 21.5738674123831 }, // high threshold: flatter above 18 dB
        { 40.0, 0.0, false, 29.352236639906515 },
    };
    for (const auto& k : cases)
        EXPECT_NEAR (opticalCurve (k.level, k.threshold, k.limit), k.reduction, 1e-9)
            << k.level << " dB against " << k.threshold << (k.limit ? " limit" : " compress");

    // With e = 26.6 the slope above 18 dB is unchanged and g = 0.72: at a raw 20 dB the
    // reduction is 20 + 1·(0.72 - 1)·(20 - 30) = 22.8 dB.
    const double over = std::pow (20.0 / 0.32, 1.0 / 1.25);
    EXPECT_NEAR (opticalCurve (-60.0 + over, -60.0, false), 22.8, 1e-9);

    TT2A c;
    c.setThreshold (-30.0);
    EXPECT_NEAR (c.staticCurve (-20.0), -20.0 - 5.690494112124553, 1e-9);
    c.setOptoMode (true);
    EXPECT_NEAR (c.staticCurve (-20.0), -20.0 - 6.145733641094518, 1e-9);
    EXPECT_EQ (c.staticCurve (-45.0), -45.0);

    // The peak-reduction control spans -60..0 dB.
    c.setThreshold (-90.0);
    EXPECT_NEAR (c.staticCurve (-20.0), -20.0 - opticalCurve (-20.0, -60.0, true), 1e-12);
    c.setThreshold (12.0);
    EXPECT_EQ (c.staticCurve (-1.0), -1.0);
}

TEST (TT2A, CellRisesAtMost14DbPerMillisecond)
{
    const double rate = 48000.0;
    const double step = 14.0 * 1000.0 / rate;

    TT2AOpticalCell cell;
    cell.prepare (rate);
    double previous = cell.getOutput();
    double largestRise = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        const double out = cell.process (100.0, -60.0, true);
        largestRise = std::max (largestRise, out - previous);
        previous = out;
    }
    EXPECT_LE (largestRise, step + 1e-12);
    EXPECT_NEAR (largestRise, step, 1e-9); // the limit is what held it back
    EXPECT_GT (previous, 40.0);

    // And inside the circuit: a sudden loud burst, watched sample by sample.
    TT2A c;
    c.prepare (rate, 1);
    c.setThreshold (-60.0);
    Stereo s = sine (500.0, 1.0, rate, 4800);
    previous = c.getCellOutput();
    largestRise = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        c.process (&s.left[i], &s.right[i], nullptr, nullptr, 1);
        largestRise = std::max (largestRise, c.getCellOutput() - previous);
        previous = c.getCellOutput();
    }
    EXPECT_LE (largestRise, step + 1e-12);
    EXPECT_GT (-c.getGainReduction(), 10.0);
    EXPECT_LT (c.getMeter(), 0.0);
}

TEST (TT2A, OutputStaysWithinItsBounds)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> wild (-3000.0f, 3000.0f);
    Stereo loud (24000);
    for (size_t i = 0; i < loud.size(); ++i)
    {
        loud.left[i] = wild (rng);
        loud.right[i] = (i / 50) % 2 == 0 ? 2000.0f : -2000.0f;
    }

    for (double mix : { 1.0, 0.5, 0.0 })
    {
        SCOPED_TRACE (testing::Message() << "mix " << mix);
        TT2A c;
        c.prepare (44100.0, 512);
        c.setThreshold (0.0);
        c.setInputGain (24.0);
        c.setMakeup (40.0);
        c.setMix (mix);
        Stereo s = loud;
        run (c, s, nullptr, 512);
        for (size_t i = 0; i < s.size(); ++i)
        {
            ASSERT_LE (std::abs (s.left[i]), 4.0f) << i;
            ASSERT_LE (std::abs (s.right[i]), 4.0f) << i;
            if (mix == 1.0)
            {
                // The output limiter approaches +2.035 and -1.665.
                ASSERT_LT (s.left[i], 2.035f) << i;
                ASSERT_GT (s.left[i], -1.665f) << i;
            }
        }
        if (mix == 1.0)
        {
            EXPECT_GT (peak (s.left, 0, s.size()), 1.9);
        }
    }
}

TEST (TT2A, OutputLimiterAndShaperBoundAreMonotonic)
{
    EXPECT_EQ (outputLimiter (0.5), 0.5);
    EXPECT_EQ (outputLimiter (1.045), 1.045);   // 0.95·1.1
    EXPECT_EQ (outputLimiter (-0.855), -0.855); // 0.95·0.9
    EXPECT_NEAR (outputLimiter (1e6), 2.035, 1e-3);
    EXPECT_NEAR (outputLimiter (-1e6), -1.665, 1e-3);

    // The shaped-value bound: identical up to 2, continuous and smooth there, rising to 3.
    EXPECT_EQ (softClipBeyondTwo (1.999), 1.999);
    EXPECT_EQ (softClipBeyondTwo (-2.0), -2.0);
    EXPECT_NEAR (softClipBeyondTwo (2.0 + 1e-6), 2.0 + 1e-6, 1e-12);
    EXPECT_EQ (softClipBeyondTwo (5.0), 3.0);
    EXPECT_EQ (softClipBeyondTwo (-50.0), -3.0);

    double previousLimited = outputLimiter (-20.0), previousBound = softClipBeyondTwo (-20.0);
    for (double x = -20.0; x <= 20.0; x += 0.001)
    {
        const double limited = outputLimiter (x);
        const double bound = softClipBeyondTwo (x);
        ASSERT_GE (limited, previousLimited) << x;
        ASSERT_GE (bound, previousBound) << x;
        ASSERT_LT (limited - previousLimited, 0.0011) << x; // no jumps
        ASSERT_LT (bound - previousBound, 0.0011) << x;
        ASSERT_LE (std::abs (bound), 3.0);
        previousLimited = limited;
        previousBound = bound;
    }
}

TEST (TT2A, SideChainCutFollowsTheHighPassControl)
{
    TT2A c;
    c.setScHighPass (25.0);
    EXPECT_FALSE (c.isSideChainCutActive());
    c.setScHighPass (26.0);
    EXPECT_TRUE (c.isSideChainCutActive());

    // At full amount (2000 Hz) the cut is 12.15 dB deep around 165 Hz, 6 dB at half amount.
    BiquadCoefficients cut;
    designPeak (cut, 165.0, 0.17, -12.15, 48000.0);
    EXPECT_NEAR (responseDb (cut, 165.0, 48000.0), -12.15, 1e-9);
    EXPECT_NEAR (responseDb (cut, 20000.0, 48000.0), 0.0, 0.5);

    // The cut lowers what the detector sees of a 165 Hz tone.
    auto reductionFor = [] (double scHz) {
        TT2A v;
        v.prepare (48000.0, 512);
        v.setThreshold (-40.0);
        v.setScHighPass (scHz);
        Stereo s = sine (165.0, 0.5, 48000.0, 48000);
        run (v, s);
        return -v.getGainReduction();
    };
    EXPECT_LT (reductionFor (2000.0), reductionFor (20.0) - 3.0);
}

TEST (TT2A, ListenPlaysTheSideChainAheadOfTheAudio)
{
    TT2A c;
    c.prepare (44100.0, 512);
    c.setScListen (true);
    Stereo s (512);
    s.left[10] = s.right[10] = 0.5f;
    run (c, s);
    EXPECT_EQ (argMaxAbs (s.left), 10u + (size_t) (c.getLookahead() - 1));
    EXPECT_EQ (argMaxAbs (s.right), 10u + (size_t) (c.getLookahead() - 1));
}

TEST (TT2A, TraitsAreTheCircuitRow)
{
    TT2A c;
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitTT2A));
    c.setOptoMode (true);
    c.setThreshold (-50.0);
    c.prepare (96000.0, 64);
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitTT2A));
    EXPECT_EQ (c.getGainReductionB(), c.getGainReduction());
}

// The baseline's instance checks its frames against single values; the wider ones that too, and
// the baseline's bits.
KV5R_ENCODING_TEST_SUITE (TT2AWaveshaperEncodings, baselineEncoding, SimdEncoding::avx);

TEST_P (TT2AWaveshaperEncodings, FrameEqualsValueByValueShaping)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // A frame works out two envelope steps at a time; it must give what eight single steps give
    // (to rounding), and its AVX encoding the baseline's bits. The drive sweeps from quiet to
    // beyond the clamp at 5 and back, while the gain and level jump so the envelope both rises
    // and falls.
    struct Case
    {
        double rate, peak;
    };
    for (const Case c : { Case { 44100.0, 0.3 }, Case { 48000.0, 2.6 }, Case { 96000.0, 7.0 } })
    {
        TT2AWaveshaper single, narrow, wide, pairs; // pairs: the interleaved frame form
        narrow.limitEncoding (baselineEncoding);
        wide.limitEncoding (GetParam());
        pairs.limitEncoding (GetParam());
        EXPECT_EQ (narrow.encodingInUse(), baselineEncoding);
        EXPECT_EQ (wide.encodingInUse(), GetParam());
        for (auto* s : { &single, &narrow, &wide, &pairs })
            s->prepare (c.rate);
        std::mt19937 random (7);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        for (int n = 0; n < 6000; ++n)
        {
            const double gain = (n / 700) % 2 == 0 ? 1.0 : 0.2;
            const double level = (n / 300) % 3 == 0 ? 1e-6 : 0.5 + 0.4 * unit (random);
            const double swell = c.peak * std::sin (pi * n / 6000.0);
            alignas (16) double left[4], right[4], expectL[4], expectR[4];
            for (int i = 0; i < 4; ++i)
            {
                left[i] = swell * unit (random);
                right[i] = swell * unit (random);
            }
            double wideL[4], wideR[4];
            std::copy (left, left + 4, wideL);
            std::copy (right, right + 4, wideR);
            for (auto* s : { &single, &narrow, &wide, &pairs })
                s->beginSample (gain, level);
            double interleaved[8];
            for (int i = 0; i < 4; ++i)
            {
                interleaved[2 * i] = left[i];
                interleaved[2 * i + 1] = right[i];
            }
            pairs.shapePairs (interleaved);
            for (int i = 0; i < 4; ++i)
            {
                expectL[i] = single.shape (left[i]);
                expectR[i] = single.shape (right[i]);
            }
            narrow.shapeFrame (left, right);
            wide.shapeFrame (wideL, wideR);
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_NEAR (left[i], expectL[i], 1e-12) << c.rate << " Hz, sample " << n << ", value " << i;
                ASSERT_NEAR (right[i], expectR[i], 1e-12) << c.rate << " Hz, sample " << n << ", value " << i;
                ASSERT_EQ (wideL[i], left[i]) << c.rate << " Hz, sample " << n;
                ASSERT_EQ (wideR[i], right[i]) << c.rate << " Hz, sample " << n;
                ASSERT_EQ (interleaved[2 * i], left[i]) << c.rate << " Hz, sample " << n;
                ASSERT_EQ (interleaved[2 * i + 1], right[i]) << c.rate << " Hz, sample " << n;
            }
        }
    }
}

// AVX and AVX2 are the circuit's own; its oversampler decimates in AVX-512 where the processor
// has it.
KV5R_ENCODING_TEST_SUITE (TT2AEncodings, SimdEncoding::avx, SimdEncoding::avx2, SimdEncoding::avx512);

TEST_P (TT2AEncodings, GiveTheBaselineBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Both modes, the side-chain cut, an external key, listen, a partial mix, a level that
    // reaches the shaper's clip and the output limiter, and thresholds on each side of the
    // curve's turns (no pull toward 30 dB above -33.4 dB, the pull's floor at -60 dB).
    struct Case
    {
        bool limit, external, listen;
        double scHighPass, mix, makeupDb, threshold = -45.0;
    };
    const Case cases[] = { { false, false, false, 20.0, 1.0, 0.0 },
                           { true, false, false, 900.0, 0.6, 18.0 },
                           { false, true, false, 20.0, 1.0, 30.0 },
                           { true, false, true, 200.0, 1.0, 0.0 },
                           { false, false, false, 20.0, 1.0, 0.0, -20.0 },
                           { true, false, false, 20.0, 1.0, 0.0, -60.0 } };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    Stereo input (30000), key (30000);
    for (size_t i = 0; i < input.size(); ++i)
    {
        const float swell = 1.5f * (float) std::sin (pi * (double) i / (double) input.size());
        input.left[i] = swell * unit (rng);
        input.right[i] = 0.5f * swell * (float) std::sin (0.05 * (double) i);
        key.left[i] = key.right[i] = 0.8f * unit (rng);
    }
    for (const Case& c : cases)
    {
        TT2A narrow, wide;
        narrow.limitEncoding (baselineEncoding);
        wide.limitEncoding (GetParam());
        EXPECT_EQ (narrow.encodingInUse(), baselineEncoding);
        EXPECT_EQ (wide.encodingInUse(), encodingtest::expectedEncoding (GetParam(), SimdEncoding::avx2));
        Stereo outputs[2] = { input, input };
        TT2A* circuits[2] = { &narrow, &wide };
        for (int k = 0; k < 2; ++k)
        {
            TT2A& tt = *circuits[k];
            tt.prepare (48000.0, 512);
            tt.setThreshold (c.threshold);
            tt.setOptoMode (c.limit);
            tt.setScHighPass (c.scHighPass);
            tt.setScExternal (c.external);
            tt.setScListen (c.listen);
            tt.setMix (c.mix);
            tt.setMakeup (c.makeupDb);
            run (tt, outputs[k], &key, 37);
        }
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_EQ (outputs[0].left[i], outputs[1].left[i]) << "case " << (&c - cases) << ", sample " << i;
            ASSERT_EQ (outputs[0].right[i], outputs[1].right[i]) << "case " << (&c - cases) << ", sample " << i;
        }
    }
}

TEST (TT2AWaveshaper, StretchEqualsFrameByFrame)
{
    // A stretch runs the envelopes through all its frames before the curve; it must give the
    // bits of beginSample and shapePairs frame by frame, for stretches of every length, with the
    // envelope rising and falling and values beyond the curve's clip at 2 and the clamp at 5.
    for (const double rate : { 44100.0, 96000.0 })
    {
        TT2AWaveshaper framed, stretched;
        framed.prepare (rate);
        stretched.prepare (rate);
        std::mt19937 random (3);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        std::uniform_int_distribution<int> length (1, TT2AWaveshaper::maxStretch);
        for (int n = 0, stretch = 0; n < 8000; ++stretch)
        {
            const int count = length (random);
            double gains[TT2AWaveshaper::maxStretch], levels[TT2AWaveshaper::maxStretch];
            double values[8 * TT2AWaveshaper::maxStretch], expected[8 * TT2AWaveshaper::maxStretch];
            for (int i = 0; i < count; ++i, ++n)
            {
                gains[i] = (n / 500) % 2 == 0 ? 1.0 : 0.15 + 0.1 * unit (random);
                levels[i] = (n / 900) % 3 == 0 ? 1e-6 : 0.5 + 0.45 * unit (random);
                const double drive = 7.0 * std::abs (std::sin (pi * n / 3000.0));
                for (int v = 0; v < 8; ++v)
                    values[8 * i + v] = expected[8 * i + v] = drive * unit (random);
                framed.beginSample (gains[i], levels[i]);
                framed.shapePairs (expected + 8 * i);
            }
            stretched.shapeStretch (values, gains, levels, count);
            for (int v = 0; v < 8 * count; ++v)
                ASSERT_EQ (values[v], expected[v]) << rate << " Hz, stretch " << stretch << ", value " << v;
        }
    }
}

KV5R_ENCODING_TEST_SUITE (TT2ASideChainEncodings, SimdEncoding::avx2);

TEST_P (TT2ASideChainEncodings, GiveTheBaselineBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // The turn-down's four-lane stages against the pair loops, for stretches of every length (odd
    // ones pad a lane): the low band silent (q of 0), barely there, in the curve and past its
    // clamp at 4.5, with the cut on and off.
    for (const double scHighPass : { 20.0, 700.0 })
    {
        TT2ASideChain pairs, quads;
        pairs.limitEncoding (baselineEncoding);
        quads.limitEncoding (GetParam());
        EXPECT_EQ (pairs.encodingInUse(), baselineEncoding);
        EXPECT_EQ (quads.encodingInUse(), GetParam());
        for (auto* s : { &pairs, &quads })
        {
            s->prepare (48000.0);
            s->setCut (scHighPass, 48000.0);
        }
        std::mt19937 random (9);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        std::uniform_int_distribution<int> length (1, TT2ASideChain::maxStretch);
        for (int n = 0, stretch = 0; n < 24000; ++stretch)
        {
            const int count = length (random);
            PairStorage key[TT2ASideChain::maxStretch], listen[TT2ASideChain::maxStretch];
            double levelPairs[TT2ASideChain::maxStretch], levelQuads[TT2ASideChain::maxStretch];
            for (int i = 0; i < count; ++i, ++n)
            {
                const double scales[] = { 0.0, 1e-9, 0.05, 0.4, 3.0 };
                const double scale = scales[(n / 2400) % 5];
                const double tone = scale * std::sin (2.0 * pi * 60.0 * n / 48000.0);
                const double left = tone + 0.1 * scale * unit (random);
                key[i] = DoublePair::lanes (left, 0.5 * tone + 0.1 * scale * unit (random)).raw();
            }
            pairs.processStretch (key, count, listen, levelPairs);
            quads.processStretch (key, count, listen, levelQuads);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (levelPairs[i], levelQuads[i]) << scHighPass << " Hz, stretch " << stretch << ", sample " << i;
        }
    }
}
