#include "circuits/ClassicVCA/ClassicVcaWetFilter.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The base-rate filter gives what 4x up- then down-sampling through the oversampler gives, for
// both filter sets (long below 60 kHz, short above) and with the cutoff the circuit uses.
TEST (ClassicVcaWetFilter, MatchesUpAndDownSamplingThroughTheOversampler)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Oversampler4x left, right;
        for (auto* os : { &left, &right })
        {
            os->setCutoff (0.145);
            os->prepare (rate);
        }
        ClassicVcaWetFilter filter;
        filter.design (left);
        EXPECT_LE (filter.getTapCount(), ClassicVcaWetFilter::maxTaps) << rate;
        EXPECT_GT (filter.getTapCount(), 2 * left.getLatency()) << rate;

        std::mt19937 random (3);
        std::uniform_real_distribution<double> noise (-2.0, 2.0);
        double worst = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
            // Noise, then a stretch of silence, so the tails are compared as well.
            const double inL = n < 3000 ? noise (random) : 0.0;
            const double inR = n < 3000 ? 0.5 * noise (random) : 0.0;
            double up[Oversampler4x::factor];
            left.upsample (inL, up);
            const double expectedL = left.downsample (up);
            right.upsample (inR, up);
            const double expectedR = right.downsample (up);

            double outL = 0.0, outR = 0.0;
            filter.process (inL, inR, outL, outR);
            worst = std::max ({ worst, std::abs (outL - expectedL), std::abs (outR - expectedR) });
        }
        EXPECT_LT (worst, 1e-13) << rate;
    }
}

TEST (ClassicVcaWetFilter, ResetClearsTheHistory)
{
    Oversampler4x os;
    os.setCutoff (0.145);
    os.prepare (48000.0);
    ClassicVcaWetFilter filter;
    filter.design (os);

    double l = 0.0, r = 0.0;
    for (int n = 0; n < 10; ++n)
        filter.process (1.0, -1.0, l, r);
    filter.reset();
    for (int n = 0; n < ClassicVcaWetFilter::maxTaps; ++n)
    {
        filter.process (0.0, 0.0, l, r);
        ASSERT_EQ (l, 0.0) << n;
        ASSERT_EQ (r, 0.0) << n;
    }
}

KV5R_ENCODING_TEST_SUITE (ClassicVcaWetFilterEncodings, baselineEncoding, SimdEncoding::avx);

// The AVX path gives the baseline path's values to the bit, with both filter sets: the long one
// has an odd tap count, so its last tap goes through the pair tail.
TEST_P (ClassicVcaWetFilterEncodings, GiveTheBaselineValues)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    for (const double rate : { 48000.0, 96000.0 })
    {
        Oversampler4x os;
        os.setCutoff (0.145);
        os.prepare (rate);
        ClassicVcaWetFilter wide, pair;
        pair.limitEncoding (baselineEncoding);
        wide.limitEncoding (GetParam());
        EXPECT_EQ (pair.encodingInUse(), baselineEncoding);
        EXPECT_EQ (wide.encodingInUse(), GetParam());
        wide.design (os);
        pair.design (os);

        std::mt19937 random (5);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        for (int n = 0; n < 3 * ClassicVcaWetFilter::maxTaps; ++n)
        {
            const double inL = noise (random), inR = noise (random);
            double wideL = 0.0, wideR = 0.0, pairL = 0.0, pairR = 0.0;
            wide.process (inL, inR, wideL, wideR);
            pair.process (inL, inR, pairL, pairR);
            ASSERT_EQ (wideL, pairL) << rate << " Hz, sample " << n;
            ASSERT_EQ (wideR, pairR) << rate << " Hz, sample " << n;
        }
    }
}

// Blocks of every length up to the most taken in one go, and longer ones split into pieces, in
// each encoding, give the values of one sample per call to the bit, across the ring's wrap and
// its mirror.
TEST_P (ClassicVcaWetFilterEncodings, BlocksGiveTheValuesOfSingleSamples)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    for (const double rate : { 48000.0, 96000.0 })
    {
        Oversampler4x os;
        os.setCutoff (0.145);
        os.prepare (rate);
        ClassicVcaWetFilter single, blocks;
        single.limitEncoding (GetParam());
        blocks.limitEncoding (GetParam());
        single.design (os);
        blocks.design (os);

        std::mt19937 random (11);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        constexpr int longest = 3 * ClassicVcaWetFilter::maxBlock + 5; // split into pieces
        for (int round = 0; round < 3; ++round)
            for (int length = 1; length <= longest; length += length < ClassicVcaWetFilter::maxBlock ? 1 : 37)
            {
                double in[2 * longest], out[2 * longest];
                for (int i = 0; i < 2 * length; ++i)
                    in[i] = noise (random);
                blocks.process (in, out, length);
                for (int n = 0; n < length; ++n)
                {
                    double l = 0.0, r = 0.0;
                    single.process (in[2 * n], in[2 * n + 1], l, r);
                    ASSERT_EQ (out[2 * n], l) << rate << " Hz, length " << length << ", sample " << n;
                    ASSERT_EQ (out[2 * n + 1], r) << rate << " Hz, length " << length << ", sample " << n;
                }
            }
    }
}
