// The stereo oversampler against two single-channel ones: the same values to the bit, with
// both filter sets, in the baseline encoding and (each its own test, skipped where the processor
// lacks it) the AVX and AVX-512 ones, through a cutoff change while running, and after reset.
#include "processor/dsp/Oversampler4x.h"
#include "processor/dsp/Oversampler4xStereo.h"
#include "processor/dsp/SimdEncoding.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Holds the oversampler to an encoding (which this processor has) and checks that it runs in it.
void useEncoding (Oversampler4xStereo& os, SimdEncoding encoding)
{
    os.limitEncoding (encoding);
    EXPECT_EQ (os.encodingInUse(), encoding == SimdEncoding::avx2 ? SimdEncoding::avx : encoding);
}

// A step in the cutoff halfway, as a model that changes it while running would make.
void expectSameAsTwoChannels (double rate, SimdEncoding encoding)
{
    Oversampler4x left, right;
    Oversampler4xStereo stereo;
    useEncoding (stereo, encoding);
    for (Oversampler4x* os : { &left, &right })
    {
        os->setCutoff (0.145);
        os->prepare (rate);
    }
    stereo.setCutoff (0.145);
    stereo.prepare (rate);
    ASSERT_EQ (stereo.getLatency(), left.getLatency());

    unsigned state = 99u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    };

    for (int i = 0; i < 3000; ++i)
    {
        if (i == 1500)
        {
            left.setCutoff (0.2);
            right.setCutoff (0.2);
            stereo.setCutoff (0.2);
        }
        if (i == 2500)
        {
            left.reset();
            right.reset();
            stereo.reset();
        }

        const double inL = next(), inR = (i % 7 == 0) ? 0.0 : next();
        double upL[4], upR[4], upStereoL[4], upStereoR[4];
        left.upsample (inL, upL);
        right.upsample (inR, upR);
        stereo.upsample (inL, inR, upStereoL, upStereoR);
        for (int j = 0; j < 4; ++j)
        {
            ASSERT_EQ (upStereoL[j], upL[j]) << rate << " Hz, encoding " << (int) encoding << ", sample " << i;
            ASSERT_EQ (upStereoR[j], upR[j]) << rate << " Hz, encoding " << (int) encoding << ", sample " << i;
            // Something other than the interpolated values comes back, as a nonlinear stage would give.
            upL[j] = upStereoL[j] = std::tanh (2.0 * upL[j]);
            upR[j] = upStereoR[j] = std::tanh (3.0 * upR[j]);
        }

        double outL = 0.0, outR = 0.0;
        stereo.downsample (upStereoL, upStereoR, outL, outR);
        ASSERT_EQ (outL, left.downsample (upL)) << rate << " Hz, encoding " << (int) encoding << ", sample " << i;
        ASSERT_EQ (outR, right.downsample (upR)) << rate << " Hz, encoding " << (int) encoding << ", sample " << i;
    }
}
} // namespace

// The baseline's instance, and each wider encoding where the processor has it.
KV5R_ENCODING_TEST_SUITE (Oversampler4xStereoEncodings, baselineEncoding, SimdEncoding::avx, SimdEncoding::avx512);

TEST_P (Oversampler4xStereoEncodings, EqualsTwoChannelsWithEitherFilterSet)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        expectSameAsTwoChannels (rate, GetParam());
}

namespace
{
// Runs of 1 to 33 samples through the interleaved block calls (the wider paths take them in
// groups, so every remainder of a group comes up), every few runs a sample through the
// separate-channel calls on the same history, against a second oversampler fed sample by sample
// in the baseline encoding; the nonlinear stage between the two directions stands in for a model's.
void expectBlocksEqualSamples (double rate, SimdEncoding encoding)
{
    Oversampler4xStereo blocks, samples;
    useEncoding (blocks, encoding);
    useEncoding (samples, baselineEncoding);
    for (Oversampler4xStereo* os : { &blocks, &samples })
    {
        os->setCutoff (0.145);
        os->prepare (rate);
    }

    unsigned state = 7u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    };
    auto shape = [] (double x, int channel) { return std::tanh ((channel == 0 ? 2.0 : 3.0) * x); };

    constexpr int maxRun = 33;
    int sample = 0;
    for (int run = 0; run < 400; ++run)
    {
        const int length = run % 5 == 4 ? 1 : 1 + (int) ((next() + 1.0) * 0.5 * (maxRun - 1));
        if (run == 200)
            for (Oversampler4xStereo* os : { &blocks, &samples })
                os->setCutoff (0.2);

        double input[2 * maxRun], up[8 * maxRun], down[2 * maxRun];
        for (int i = 0; i < 2 * length; ++i)
            input[i] = next();

        if (run % 7 == 3)
        {
            // The separate-channel form on the block oversampler's history.
            for (int s = 0; s < length; ++s)
            {
                double l[4], r[4];
                blocks.upsample (input[2 * s], input[2 * s + 1], l, r);
                for (int i = 0; i < 4; ++i)
                {
                    up[8 * s + 2 * i] = l[i];
                    up[8 * s + 2 * i + 1] = r[i];
                }
            }
        }
        else
            blocks.upsampleBlock (input, up, length);
        for (int i = 0; i < 8 * length; ++i)
            up[i] = shape (up[i], i % 2);
        if (run % 11 == 5)
        {
            for (int s = 0; s < length; ++s)
            {
                double l[4], r[4];
                for (int i = 0; i < 4; ++i)
                {
                    l[i] = up[8 * s + 2 * i];
                    r[i] = up[8 * s + 2 * i + 1];
                }
                blocks.downsample (l, r, down[2 * s], down[2 * s + 1]);
            }
        }
        else
            blocks.downsampleBlock (up, down, length);

        for (int s = 0; s < length; ++s, ++sample)
        {
            double l[4], r[4];
            samples.upsample (input[2 * s], input[2 * s + 1], l, r);
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_EQ (shape (l[i], 0), up[8 * s + 2 * i]) << rate << " Hz, encoding " << (int) encoding << ", sample " << sample;
                ASSERT_EQ (shape (r[i], 1), up[8 * s + 2 * i + 1]) << rate << " Hz, encoding " << (int) encoding << ", sample " << sample;
                l[i] = shape (l[i], 0);
                r[i] = shape (r[i], 1);
            }
            double outL = 0.0, outR = 0.0;
            samples.downsample (l, r, outL, outR);
            ASSERT_EQ (outL, down[2 * s]) << rate << " Hz, encoding " << (int) encoding << ", sample " << sample;
            ASSERT_EQ (outR, down[2 * s + 1]) << rate << " Hz, encoding " << (int) encoding << ", sample " << sample;
        }
    }
}
} // namespace

TEST_P (Oversampler4xStereoEncodings, BlocksOfInterleavedPairsEqualSampleBySampleCalls)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    for (double rate : { 44100.0, 96000.0 })
        expectBlocksEqualSamples (rate, GetParam());
}
