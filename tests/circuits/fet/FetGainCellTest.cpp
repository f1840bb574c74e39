// The FET gain cell on its own: transparency without drive, and harmonics that grow with the
// reduction at a fixed working level.

#include "FetTestSignals.h"

#include "circuits/fet/FetCore.h"
#include "circuits/fet/FetGainCell.h"
#include "circuits/fet/StudioFETTables.h"
#include "circuits/fet/VintageFETTables.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double baseRate = 48000.0;
constexpr double oversampledRate = 4.0 * baseRate;
constexpr double toneHz = 750.0; // 256 oversampled samples per period

FetCellConfig configFor (const FetModelTables& tables, double ratio, bool allButtons, double drive)
{
    const auto set = fetRatioSetFor (tables, ratio, allButtons, baseRate);
    FetCellConfig c;
    c.cellDrive = drive;
    c.cellGain = set.cellGain;
    c.cellK = set.cellK;
    c.cellP = set.cellP;
    c.cellFreqHz = set.cellFreqHz;
    c.cellFreqGain = set.cellFreqGain;
    c.comboMode = set.comboMode;
    c.allButtonsIn = allButtons;
    c.ratio = ratio;
    c.attackShape = 1.0;
    return c;
}

// A setting of the cell: ratio value, all buttons, drive.
struct CellCase
{
    double ratio;
    bool allButtons;
    double drive;
};

// Prepares a cell at the base rate and configures it for a case as the model would.
void prepareFor (FetGainCell& cell, const FetModelTables& tables, const CellCase& c)
{
    cell.prepare (baseRate);
    const auto config = configFor (tables, c.ratio, c.allButtons, c.drive);
    cell.configure (config);
    cell.setSetLowPass (config.cellFreqHz > 0.0 ? config.cellFreqHz : 90.0);
}

struct Harmonics
{
    double second = 0.0; // dB below the fundamental (negative)
    double third = 0.0;
};

// A 0.1 sine at the cell's working level (the detector level is the level before the gain,
// so the cell always works against 0.1) for a reduction of grDb.
Harmonics measure (const FetModelTables& tables, double ratio, bool allButtons, double drive, double grDb)
{
    FetGainCell cell (tables.variant);
    prepareFor (cell, tables, { ratio, allButtons, drive });

    const double amplitude = 0.1;
    const double gA = std::pow (10.0, -grDb / 20.0);
    const size_t length = 4 * 24000;
    std::vector<double> y (length);
    for (size_t i = 0; i < length; ++i)
    {
        if (i % 4 == 0)
            cell.beginSample (1.0 - gA, amplitude / gA, 0.5);
        y[i] = cell.process (amplitude * std::sin (2.0 * fettest::pi * toneHz * (double) i / oversampledRate), 0);
    }

    const size_t window = 4 * 4096;
    const size_t start = length - window;
    const double h1 = fettest::toneAmplitude (y, start, window, toneHz, oversampledRate);
    return { fettest::dB (fettest::toneAmplitude (y, start, window, 2.0 * toneHz, oversampledRate) / h1),
             fettest::dB (fettest::toneAmplitude (y, start, window, 3.0 * toneHz, oversampledRate) / h1) };
}
} // namespace

TEST (FetGainCell, WithoutDriveTheCellIsExactlyTransparent)
{
    FetGainCell cell (FetVariant::studio);
    cell.prepare (baseRate);
    cell.configure (configFor (studioFetTables, 4.0, false, 0.005));
    const auto x = fettest::noise (4000, 0.8);
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (i % 4 == 0)
            cell.beginSample (0.9, 0.5, 1.0);
        ASSERT_EQ (cell.process (x[i], (int) (i & 1)), (double) x[i]);
    }
}

TEST (FetGainCell, HarmonicsGrowWithReduction)
{
    for (const auto* tables : { &studioFetTables, &vintageFetTables })
    {
        SCOPED_TRACE (tables->variant == FetVariant::studio ? "studio" : "vintage");
        const Harmonics none = measure (*tables, 4.0, false, 1.0, 0.0);
        const Harmonics mild = measure (*tables, 4.0, false, 1.0, 3.0);
        const Harmonics heavy = measure (*tables, 4.0, false, 1.0, 15.0);
        const Harmonics deepest = measure (*tables, 4.0, false, 1.0, 22.0);

        EXPECT_GT (mild.second, none.second + 2.0);
        EXPECT_GT (heavy.second, mild.second + 3.0);
        EXPECT_GT (deepest.second, heavy.second);
        EXPECT_GT (heavy.third, none.third + 6.0);
        EXPECT_GT (deepest.third, none.third + 6.0);

        // The button modes distort far more at the same reduction.
        const Harmonics buttons = measure (*tables, 4.0, true, 1.0, 8.0);
        EXPECT_GT (buttons.second, heavy.second + 10.0);
        EXPECT_GT (buttons.third, heavy.third + 6.0);
    }
}

TEST (FetGainCell, ALinearReferenceShowsNoHarmonics)
{
    // The same measurement with the cell switched off finds nothing: the harmonics above are
    // the cell's, not the measurement's.
    const Harmonics off = measure (studioFetTables, 4.0, false, 0.0, 15.0);
    EXPECT_LT (off.second, -140.0);
    EXPECT_LT (off.third, -140.0);
}

TEST (FetGainCell, ReductionIsCappedAt24Db)
{
    FetGainCell cell (FetVariant::vintage);
    cell.prepare (baseRate);
    cell.configure (configFor (vintageFetTables, 4.0, false, 1.0));
    cell.beginSample (1.0 - 1e-6, 0.5, 0.0);
    EXPECT_EQ (cell.getReductionDb(), 24.0);
    cell.beginSample (0.0, 0.5, 0.0);
    EXPECT_EQ (cell.getReductionDb(), 0.0);
    // A negative rho (gain above 1) counts as no reduction.
    cell.beginSample (-0.2, 0.5, 0.0);
    EXPECT_LT (cell.getReductionDb(), 0.0);
    EXPECT_TRUE (std::isfinite (cell.process (0.3, 0)));
}

TEST (FetGainCell, StaysBoundedOnExtremeInput)
{
    for (const auto* tables : { &studioFetTables, &vintageFetTables })
    {
        for (bool allButtons : { false, true })
        {
            FetGainCell cell (tables->variant);
            cell.prepare (baseRate);
            cell.configure (configFor (*tables, 12.0, allButtons, 3.0));
            const auto x = fettest::noise (40000, 10.0, 7);
            for (size_t i = 0; i < x.size(); ++i)
            {
                if (i % 4 == 0)
                    cell.beginSample ((i / 4000) % 2 ? 0.99 : 0.0, i % 3 ? 1e-9 : 10.0, 1.0);
                const double y = cell.process (x[i], 0);
                ASSERT_TRUE (std::isfinite (y));
                ASSERT_LT (std::abs (y), 100.0);
            }
        }
    }
}

// The stereo frame (both channels side by side, four values at a time) gives to the bit what the
// single-value path gives each channel alone, in every mode the cell branches on: continuous
// and set ratios, all buttons, a combination with its transient term, and the reduction
// crossing the level where the heavier terms switch on. The frame of interleaved pairs gives the
// same values, in the baseline encoding and in AVX's (the baseline's bits).
KV5R_ENCODING_TEST_SUITE (FetGainCellEncodings, baselineEncoding, SimdEncoding::avx);

TEST_P (FetGainCellEncodings, FrameEqualsEachChannelAlone)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    const CellCase cases[] = { { 4.0, false, 1.0 }, { 12.0, false, 3.0 }, { 25.0, false, 2.0 }, { 37.0, false, 1.0 }, { 37.0, true, 2.5 } };

    for (const auto* tables : { &studioFetTables, &vintageFetTables })
    {
        for (const auto& c : cases)
        {
            FetGainCell pairCell (tables->variant), narrowCell (tables->variant), leftCell (tables->variant), rightCell (tables->variant);
            narrowCell.limitEncoding (baselineEncoding);
            pairCell.limitEncoding (GetParam());
            EXPECT_EQ (narrowCell.encodingInUse(), baselineEncoding);
            EXPECT_EQ (pairCell.encodingInUse(), GetParam());
            for (FetGainCell* cell : { &pairCell, &narrowCell, &leftCell, &rightCell })
                prepareFor (*cell, *tables, c);

            const auto left = fettest::noise (16000, 0.5, 3);
            const auto right = fettest::noise (16000, 0.5, 4);
            for (size_t i = 0; i < left.size(); i += 4)
            {
                const double rho = 0.5 + 0.5 * std::sin ((double) i * 0.0007);
                const double level = 0.05 + 0.3 * (double) ((i / 1000) % 3);
                const double gap = (double) ((i / 3000) % 2);
                for (FetGainCell* cell : { &pairCell, &narrowCell, &leftCell, &rightCell })
                    cell->beginSample (rho, level, gap);

                double pairs[8], narrowPairs[8];
                for (size_t j = 0; j < 4; ++j)
                {
                    pairs[2 * j] = narrowPairs[2 * j] = left[i + j];
                    pairs[2 * j + 1] = narrowPairs[2 * j + 1] = right[i + j];
                }
                pairCell.processFramePairs (pairs);
                narrowCell.processFramePairs (narrowPairs);
                for (size_t j = 0; j < 4; ++j)
                {
                    ASSERT_EQ (pairs[2 * j], narrowPairs[2 * j]) << tables->circuitIndex << " ratio " << c.ratio << " at " << i + j;
                    ASSERT_EQ (pairs[2 * j + 1], narrowPairs[2 * j + 1]) << tables->circuitIndex << " ratio " << c.ratio << " at " << i + j;
                    ASSERT_EQ (pairs[2 * j], leftCell.process (left[i + j], 0)) << tables->circuitIndex << " ratio " << c.ratio << " at " << i + j;
                    ASSERT_EQ (pairs[2 * j + 1], rightCell.process (right[i + j], 1)) << tables->circuitIndex << " ratio " << c.ratio << " at " << i + j;
                }
            }
        }
    }
}

// A stretch of base samples at once (their frame values worked out two at a time) gives to the
// bit what the same samples give one frame at a time, for stretches of every length up to the
// longest, in the modes the cell branches on, with the reduction sweeping across the boost
// onset (19 dB), the onset of the ramp term (12 dB) and back to none.
TEST (FetGainCell, StretchEqualsFrameByFrame)
{
    const CellCase cases[] = { { 4.0, false, 1.0 }, { 9.0, false, 2.0 }, { 20.0, false, 3.0 }, { 25.0, false, 2.0 }, { 37.0, true, 2.5 } };

    for (const auto* tables : { &studioFetTables, &vintageFetTables })
    {
        for (const auto& c : cases)
        {
            FetGainCell stretchCell (tables->variant), frameCell (tables->variant);
            for (FetGainCell* cell : { &stretchCell, &frameCell })
                prepareFor (*cell, *tables, c);

            const auto left = fettest::noise (4 * 6000, 0.5, 5);
            const auto right = fettest::noise (4 * 6000, 0.5, 6);
            size_t sample = 0;
            for (int length = 1; sample + (size_t) length <= left.size() / 4; length = length % FetGainCell::maxStretch + 1)
            {
                double rho[FetGainCell::maxStretch], level[FetGainCell::maxStretch], gap[FetGainCell::maxStretch];
                std::vector<double> stretchPairs ((size_t) (8 * length)), framePairs ((size_t) (8 * length));
                for (int i = 0; i < length; ++i)
                {
                    const double n = (double) (sample + (size_t) i);
                    const double grDb = 24.0 * std::abs (std::sin (n * 0.001)); // 0 .. 24 dB and back
                    rho[i] = 1.0 - std::pow (10.0, -grDb / 20.0);
                    level[i] = 0.02 + 0.4 * (double) (((size_t) n / 700) % 3);
                    gap[i] = (double) (((size_t) n / 1500) % 2);
                    for (size_t j = 0; j < 4; ++j)
                    {
                        const size_t at = 4 * (sample + (size_t) i) + j;
                        stretchPairs[8 * (size_t) i + 2 * j] = framePairs[8 * (size_t) i + 2 * j] = left[at];
                        stretchPairs[8 * (size_t) i + 2 * j + 1] = framePairs[8 * (size_t) i + 2 * j + 1] = right[at];
                    }
                }
                stretchCell.beginStretch (rho, level, gap, length);
                stretchCell.processStretchPairs (stretchPairs.data(), length);
                for (int i = 0; i < length; ++i)
                {
                    frameCell.beginSample (rho[i], level[i], gap[i]);
                    frameCell.processFramePairs (framePairs.data() + 8 * i);
                }
                EXPECT_EQ (stretchCell.getReductionDb(), frameCell.getReductionDb());
                for (size_t v = 0; v < stretchPairs.size(); ++v)
                    ASSERT_EQ (stretchPairs[v], framePairs[v]) << tables->circuitIndex << " ratio " << c.ratio << ", stretch of " << length << " at sample " << sample << ", value " << v;
                sample += (size_t) length;
            }
        }
    }
}
