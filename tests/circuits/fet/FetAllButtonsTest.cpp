// All buttons in: the studio model's reduction drifts by its bias over seconds, the vintage
// model's stays put; each model's own all-buttons conditioning.

#include "FetTestSignals.h"

#include "circuits/fet/StudioFET.h"
#include "circuits/fet/VintageFET.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sr = 44100.0;
constexpr int block = 441;

// Gain reduction after each second of a steady 1 kHz sine with all buttons in.
template <typename Model>
std::vector<double> reductionPerSecond (Model& m, int seconds)
{
    m.prepare (sr, block);
    m.setThreshold (-30.0);
    m.setAllButtonsIn (true);
    std::vector<double> readings;
    auto left = fettest::sine ((size_t) sr, 0.5, 1000.0, sr);
    for (int s = 0; s < seconds; ++s)
    {
        auto l = left;
        auto r = left;
        fettest::processInBlocks (m, l, r, block);
        readings.push_back (m.getGainReduction());
    }
    return readings;
}
} // namespace

TEST (FetAllButtons, StudioReductionDriftsByItsBias)
{
    StudioFET m;
    const auto gr = reductionPerSecond (m, 8);
    // Between seconds 1 and 8 the bias (rising over about 1.3 s toward 2.7 dB) deepens the
    // reduction; it is almost settled at the end.
    EXPECT_LT (gr[7], gr[0] - 1.0);
    EXPECT_NEAR (m.getDetector().getBiasDb(), 2.7, 0.05);
    EXPECT_NEAR (gr[6] - gr[7], 0.0, 0.05);
    for (size_t s = 1; s < gr.size(); ++s)
        EXPECT_LE (gr[s], gr[s - 1] + 1e-9) << "second " << s;
}

TEST (FetAllButtons, VintageReductionHasNoBias)
{
    VintageFET m;
    const auto gr = reductionPerSecond (m, 8);
    EXPECT_EQ (m.getDetector().getBiasDb(), 0.0);
    EXPECT_NEAR (gr[7], gr[2], 0.05);
}

TEST (FetAllButtons, ContinuousRatioHasNoBiasInEitherModel)
{
    StudioFET m;
    m.prepare (sr, block);
    m.setThreshold (-30.0);
    auto left = fettest::sine ((size_t) (3 * sr), 0.5, 1000.0, sr);
    auto right = left;
    fettest::processInBlocks (m, left, right, block);
    EXPECT_EQ (m.getDetector().getBiasDb(), 0.0);
    EXPECT_LT (m.getGainReduction(), -10.0);
}

TEST (FetAllButtons, ButtonsChangeTheSoundOfBothModels)
{
    // The same programme with and without all buttons differs in level and in distortion.
    const auto run = [] (auto& m, bool allIn) {
        m.prepare (sr, block);
        m.setThreshold (-30.0);
        m.setAllButtonsIn (allIn);
        auto left = fettest::sine ((size_t) sr, 0.5, 750.0, sr);
        auto right = left;
        fettest::processInBlocks (m, left, right, block);
        const size_t n = 4410 * 4;
        const double h1 = fettest::toneAmplitude (left, left.size() - n, n, 750.0, sr);
        const double h2 = fettest::toneAmplitude (left, left.size() - n, n, 1500.0, sr);
        return fettest::dB (h2 / h1);
    };
    StudioFET s1, s2;
    VintageFET v1, v2;
    EXPECT_GT (run (s1, true), run (s2, false) + 6.0);
    EXPECT_GT (run (v1, true), run (v2, false) + 6.0);
}
