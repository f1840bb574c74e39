#include "SaturationTestSignals.h"

#include "processor/saturation/SaturationVoicing.h"
#include "processor/dsp/HighShelf.h"
#include "processor/dsp/ToneFilters.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

using namespace sattest;

namespace
{
double biquadGainDb (const BiquadCoefficients& c, double f, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

TEST (SaturationVoicing, RowsInCircuitOrder)
{
    const char* names[] = { "CRYSTAL", "PUNCH", "DRIVE", "BITE", "GRIT", "SILK", "GLOW", "CRUSH", "VELVET" };
    for (int i = 0; i < numSaturationVoicings; ++i)
    {
        EXPECT_EQ (std::string (saturationVoicings[(size_t) i].name), names[i]);
        EXPECT_EQ (saturationVoicings[(size_t) i].driveExponent, i == 7 ? 0.65 : 0.75) << i;
    }
    EXPECT_EQ (saturationVoicing (1).k3, 0.26);
    EXPECT_EQ (saturationVoicing (4).peakDb, 1.4);
    EXPECT_EQ (saturationVoicing (-1).name, saturationVoicings[0].name);
    EXPECT_EQ (saturationVoicing (99).name, saturationVoicings[8].name);
}

TEST (ToneFilters, ZeroGainDesignsLeaveTheSignalUnchanged)
{
    // Rows without a peak still compute one at 4500 Hz with 0 dB: it must be transparent.
    BiquadCoefficients peak, low;
    designPeak (peak, 4500.0, 0.7, 0.0, 48000.0);
    designLowShelf (low, 120.0, 0.0, 48000.0);
    for (const auto& c : { peak, low })
    {
        EXPECT_NEAR (c.b0, 1.0, 1e-15);
        EXPECT_NEAR (c.b1, c.a1, 1e-15);
        EXPECT_NEAR (c.b2, c.a2, 1e-15);
    }
}

TEST (ToneFilters, ZeroGainIsTheIdentityAndFrequenciesStayBelowNyquist)
{
    // Neutral designs are a plain pass-through, so no state left by an earlier design can ring.
    BiquadCoefficients peak { 2, 2, 2, 2, 2 }, low { 2, 2, 2, 2, 2 }, high { 2, 2, 2, 2, 2 };
    designPeak (peak, 4500.0, 0.7, 0.0, 8000.0);
    designLowShelf (low, 120.0, 0.0, 8000.0);
    designHighShelf (high, 12000.0, 0.0, 22050.0);
    for (const auto& c : { peak, low, high })
    {
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }

    // A frequency at or above Nyquist is designed at 0.45 of the rate: stable poles (|a2| < 1,
    // |a1| < 1 + a2) and the same filter as one asked for there.
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0 })
        for (const double hz : { 4500.0, 12000.0, 30000.0 })
        {
            BiquadCoefficients c[3], limited[3];
            designPeak (c[0], hz, 0.7, 1.0, rate);
            designLowShelf (c[1], hz, 1.2, rate);
            designHighShelf (c[2], hz, 0.9, rate);
            const double f = std::min (hz, 0.45 * rate);
            designPeak (limited[0], f, 0.7, 1.0, rate);
            designLowShelf (limited[1], f, 1.2, rate);
            designHighShelf (limited[2], f, 0.9, rate);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_LT (std::abs (c[k].a2), 1.0) << hz << " Hz at " << rate << ", design " << k;
                EXPECT_LT (std::abs (c[k].a1), 1.0 + c[k].a2) << hz << " Hz at " << rate << ", design " << k;
                EXPECT_EQ (c[k].b0, limited[k].b0);
                EXPECT_EQ (c[k].a2, limited[k].a2);
            }
        }
}

TEST (ToneFilters, GainsWhereTheCookbookPutsThem)
{
    for (double gainDb : { -3.0, 1.6, 9.0 })
    {
        BiquadCoefficients low, peak;
        designLowShelf (low, 150.0, gainDb, 44100.0);
        EXPECT_NEAR (biquadGainDb (low, 1e-3, 44100.0), gainDb, 1e-6);
        EXPECT_NEAR (biquadGainDb (low, 20000.0, 44100.0), 0.0, 0.01);
        EXPECT_NEAR (biquadGainDb (low, 150.0, 44100.0), gainDb / 2.0, 0.05);

        designPeak (peak, 3000.0, 0.8, gainDb, 44100.0);
        EXPECT_NEAR (biquadGainDb (peak, 3000.0, 44100.0), gainDb, 1e-9);
        EXPECT_NEAR (biquadGainDb (peak, 1e-3, 44100.0), 0.0, 1e-6);
    }

    BiquadCoefficients c { 2, 2, 2, 2, 2 };
    designPeak (c, 1000.0, 0.0, 3.0, 44100.0);
    EXPECT_EQ (c.b0, 1.0);
    designLowShelf (c, -5.0, 3.0, 44100.0);
    EXPECT_EQ (c.a1, 0.0);
}

namespace
{
struct CompensationCase
{
    int voicing;
    double frequencyHz; // far from the row's tone bands
};

class SaturationCompensation : public ::testing::TestWithParam<CompensationCase>
{
};
} // namespace

TEST_P (SaturationCompensation, FullDriveLowersTheWetPathByTheRowFigure)
{
    // A quiet tone makes the harmonic terms negligible, so the level change is the compensation.
    const auto c = GetParam();
    const double rate = 48000.0;
    SaturationStage stage;
    stage.voicing = c.voicing;
    stage.prepare (rate);
    stage.driveTarget = 1.0;

    const auto in = sine (48000, c.frequencyHz, rate, 0.001f);
    const auto out = run (stage, in, 64);
    ASSERT_GT (stage.getDrive(), 0.999999);
    const double changeDb = 20.0 * std::log10 (rms (out, 24000, 48000) / rms (in, 24000 - 23, 48000 - 23));
    EXPECT_NEAR (changeDb, -saturationVoicing (c.voicing).compensationDb, 0.03) << "voicing " << c.voicing;
}

INSTANTIATE_TEST_SUITE_P (Rows, SaturationCompensation,
                          ::testing::Values (CompensationCase { 3, 200.0 },    // BITE: peak at 3 kHz only
                                             CompensationCase { 7, 200.0 },    // CRUSH: peak at 4.5 kHz only
                                             CompensationCase { 6, 3000.0 },   // GLOW: low shelf at 100 Hz only
                                             CompensationCase { 5, 1200.0 })); // SILK: shelves at 120 Hz and 11 kHz

TEST (SaturationStage, ToneShapingFollowsTheDrive)
{
    // CRYSTAL lifts 12 kHz and above by 1.2 dB at full drive, less at lower drive.
    const double rate = 48000.0;
    auto measureHighLiftDb = [rate] (double driveTarget) {
        SaturationStage stage;
        stage.prepare (rate);
        stage.driveTarget = driveTarget;
        const auto in = sine (24000, 20000.0, rate, 0.001f);
        const auto out = run (stage, in, 64);
        return 20.0 * std::log10 (rms (out, 12000, 24000) / rms (in, 12000 - 23, 24000 - 23));
    };
    const double full = measureHighLiftDb (1.0);
    const double half = measureHighLiftDb (0.5);
    EXPECT_GT (full, half);
    EXPECT_NEAR (full, 1.2 - 0.15, 0.25); // shelf gain less the compensation, near the top of the band
}

TEST (SaturationStage, CrestDetectorEasesTheDriveOnTransients)
{
    const double rate = 44100.0;
    SaturationStage stage;
    stage.prepare (rate);
    stage.driveTarget = 1.0;

    // A steady tone has a crest near 1.4: no reduction.
    run (stage, sine (22050, 300.0, rate, 0.5f), 64);
    EXPECT_GT (stage.getCrestGain(), 0.99);

    // Quiet noise, then a sharp click far above it.
    run (stage, noise (22050, 0.01f), 64);
    auto click = noise (64, 0.01f);
    for (size_t i = 0; i < 8; ++i)
        click[i] = 1.0f;
    double lowest = 1.0;
    for (size_t i = 0; i < 200; ++i)
    {
        float l = i < click.size() ? click[i] : 0.0f, r = l;
        stage.process (&l, &r, 1);
        lowest = std::min (lowest, stage.getCrestGain());
        ASSERT_GE (stage.getCrestGain(), 0.02);
    }
    EXPECT_LT (lowest, 0.2);

    // It recovers once the transient has passed.
    run (stage, sine (44100, 300.0, rate, 0.5f), 64);
    EXPECT_GT (stage.getCrestGain(), 0.99);
}
