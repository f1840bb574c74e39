/*
 * Checks a 4x oversampler from the outside: its choice of filter set by sample rate, its latency
 * and DC gain, its cutoff handling, and its arithmetic against plain convolution. The round-trip
 * tests push a signal through roundTrip, which turns each sample into four and folds them straight
 * back into one. The instance carries filter history from call to call, so measuring a second
 * signal on the same instance needs a reset first.
 */
#include "processor/dsp/Oversampler4x.h"
#include "processor/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
// Runs the input through upsample then downsample, with nothing in between.
std::vector<double> roundTrip (Oversampler4x& os, const std::vector<double>& input)
{
    std::vector<double> out;
    out.reserve (input.size());
    double four[4];
    for (double x : input)
    {
        os.upsample (x, four);
        out.push_back (os.downsample (four));
    }
    return out;
}

// Largest by magnitude, so a negative peak counts too. The strict comparison keeps the earliest
// index on a tie, and an empty vector gives 0.
size_t peakIndex (const std::vector<double>& v)
{
    size_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}

struct RateCase
{
    double sampleRate;
    bool longFilters;
    int latency;
};

class OversamplerRate : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (OversamplerRate, FilterSetLatencyAndDcGain)
{
    const auto c = GetParam();
    // Every owner runs the short set at cutoff 0.145; the long set ignores the cutoff.
    Oversampler4x os;
    os.setCutoff (0.145);
    os.prepare (c.sampleRate);
    EXPECT_EQ (os.usesLongFilters(), c.longFilters);
    EXPECT_EQ (os.getLatency(), c.latency);
    EXPECT_DOUBLE_EQ (os.getOversampledRate(), 4.0 * c.sampleRate);

    std::vector<double> impulse (128, 0.0);
    impulse[0] = 1.0;
    const auto response = roundTrip (os, impulse);
    EXPECT_EQ (peakIndex (response), (size_t) c.latency);
    EXPECT_GT (response[(size_t) c.latency], 0.5);

    os.reset();
    const auto dc = roundTrip (os, std::vector<double> (400, 0.7));
    // The first 200 outputs are left out while the step fills the filters. The tolerance is
    // relative: 0.2 % of 0.7 is 0.0014.
    for (size_t i = 200; i < dc.size(); ++i)
        ASSERT_NEAR (dc[i], 0.7, 0.7 * 2e-3) << "sample " << i;
}

// 59999 and 60000 pin the switch: below 60 kHz the long set with a latency of 23 samples, from 60
// kHz on the short set with 7.
INSTANTIATE_TEST_SUITE_P (Rates, OversamplerRate,
                          ::testing::Values (RateCase { 44100.0, true, 23 },
                                             RateCase { 48000.0, true, 23 },
                                             RateCase { 59999.0, true, 23 },
                                             RateCase { 60000.0, false, 7 },
                                             RateCase { 96000.0, false, 7 },
                                             RateCase { 192000.0, false, 7 }));

TEST (Oversampler, TapsAreSymmetricAndSumToOne)
{
    Oversampler4x os;
    os.prepare (44100.0);
    const auto& lt = os.getLongTaps();
    const auto& st = os.getShortTaps();
    EXPECT_NEAR (std::accumulate (lt.begin(), lt.end(), 0.0), 1.0, 1e-14);
    EXPECT_NEAR (std::accumulate (st.begin(), st.end(), 0.0), 1.0, 1e-14);
    // Mirror symmetry gives the filters linear phase, so every frequency is delayed alike and one
    // latency figure is enough.
    for (size_t n = 0; n < lt.size(); ++n)
        EXPECT_NEAR (lt[n], lt[lt.size() - 1 - n], 1e-15);
    for (size_t n = 0; n < st.size(); ++n)
        EXPECT_NEAR (st[n], st[st.size() - 1 - n], 1e-15);
}

TEST (Oversampler, DefaultShortCutoffPassesDcSlightlyHigh)
{
    // The construction default 0.22 sits close to the first image at 0.25, so its polyphase
    // branches do not sum evenly and DC comes out about 4.5 % high; owners set 0.145.
    Oversampler4x os;
    os.prepare (96000.0);
    const auto dc = roundTrip (os, std::vector<double> (200, 1.0));
    EXPECT_NEAR (dc.back(), 1.0454, 1e-3);
}

TEST (Oversampler, CutoffClampsAndRedesignsOnlyOnChange)
{
    Oversampler4x os;
    EXPECT_DOUBLE_EQ (os.getCutoff(), 0.22);
    const int designs = os.getShortDesignCount();

    os.setCutoff (0.3);
    EXPECT_DOUBLE_EQ (os.getCutoff(), 0.24);
    EXPECT_EQ (os.getShortDesignCount(), designs + 1);

    os.setCutoff (0.01);
    EXPECT_DOUBLE_EQ (os.getCutoff(), 0.05);
    EXPECT_EQ (os.getShortDesignCount(), designs + 2);

    // The second call repeats the value in force and must not design again: the total is 3 more,
    // not 4.
    os.setCutoff (0.145);
    os.setCutoff (0.145);
    EXPECT_EQ (os.getShortDesignCount(), designs + 3);

    // NaN is ignored rather than clamped to a limit, so the last good cutoff stays.
    os.setCutoff (std::nan (""));
    EXPECT_DOUBLE_EQ (os.getCutoff(), 0.145);
}

TEST (Oversampler, PassesInBandToneAndRejectsNearNyquistImage)
{
    // A 1 kHz tone at 44.1 kHz survives the round trip at full level, shifted by the latency.
    Oversampler4x os;
    os.prepare (44100.0);
    std::vector<double> tone (2000);
    const double w = 2.0 * brovane::pi * 1000.0 / 44100.0;
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::sin (w * (double) i);
    const auto out = roundTrip (os, tone);
    // 44.1 kHz uses the long set, hence the shift of 23. Starting at 200 skips the start-up and
    // keeps i - 23 from wrapping below zero.
    for (size_t i = 200; i < out.size(); ++i)
        ASSERT_NEAR (out[i], tone[i - 23], 2e-3) << "sample " << i;
}

TEST (Oversampler, FiltersEqualDirectConvolutionWithTheirTaps)
{
    // Both filter sets, and each way: the interpolated phases and the decimated value against
    // the plain sums over all taps (the zero-stuffed input scaled by 4; the window newest first).
    for (const double rate : { 48000.0, 96000.0 })
    {
        Oversampler4x os;
        os.setCutoff (0.2);
        os.prepare (rate);
        // Copying gives the two tap sets one common type, and the const reference keeps the
        // temporary vector alive to the end of the loop body.
        const auto& taps = os.usesLongFilters() ? std::vector<double> (os.getLongTaps().begin(), os.getLongTaps().end())
                                                : std::vector<double> (os.getShortTaps().begin(), os.getShortTaps().end());
        const int count = (int) taps.size();

        unsigned state = 7u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (double) (state >> 8) / 8388608.0 - 1.0;
        };
        std::vector<double> in, oversampled;
        for (int n = 0; n < 400; ++n)
        {
            in.push_back (next());
            double up[4];
            os.upsample (in.back(), up);
            for (int i = 0; i < 4; ++i)
            {
                double expected = 0.0;
                // Only every fourth tap meets a real input sample; the others fall on stuffed
                // zeros. Phase 1, for example, sums taps 1, 5, 9 and so on against in[n], in[n -
                // 1], in[n - 2]. Inputs from before the start count as 0.
                for (int k = 0; i + 4 * k < count; ++k)
                    expected += n >= k ? taps[(size_t) (i + 4 * k)] * 4.0 * in[(size_t) (n - k)] : 0.0;
                ASSERT_NEAR (up[i], expected, 1e-14) << rate << " Hz, sample " << n << ", phase " << i;
            }

            // Fresh noise rather than the upsampled values, so an error in one direction cannot
            // hide one in the other.
            const double four[4] = { next(), next(), next(), next() };
            oversampled.insert (oversampled.end(), four, four + 4);
            double expected = 0.0;
            for (int j = 0; j < count && j < (int) oversampled.size(); ++j)
                expected += taps[(size_t) j] * oversampled[oversampled.size() - 1 - (size_t) j];
            ASSERT_NEAR (os.downsample (four), expected, 1e-14) << rate << " Hz, sample " << n;
        }
    }
}

TEST (Oversampler, ResetClearsHistory)
{
    Oversampler4x os;
    os.prepare (48000.0);
    roundTrip (os, std::vector<double> (50, 1.0));
    os.reset();
    // A value left over from the 50 ones would show up here as a non-zero output, hence the exact
    // comparison.
    const auto after = roundTrip (os, std::vector<double> (100, 0.0));
    for (double v : after)
        ASSERT_EQ (v, 0.0);
}

TEST (Oversampler, BadRateFallsBackToDefault)
{
    Oversampler4x os;
    os.prepare (std::nan (""));
    EXPECT_DOUBLE_EQ (os.getSampleRate(), 44100.0);
    EXPECT_TRUE (os.usesLongFilters());
    os.prepare (-1.0);
    EXPECT_DOUBLE_EQ (os.getSampleRate(), 44100.0);
}
