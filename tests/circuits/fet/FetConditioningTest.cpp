// Gain conditioning of both FET models: the low-frequency modulation of continuous ratios.

#include "FetTestSignals.h"

#include "circuits/fet/StudioFET.h"
#include "circuits/fet/VintageFET.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Largest |low-frequency modulation| over a second of bass-heavy programme.
template <typename Model>
double largestModulation (double ratio, double releaseMs)
{
    Model m;
    m.prepare (48000.0, 480);
    m.setThreshold (-30.0);
    m.setRatio (ratio);
    m.setRelease (releaseMs);
    // The two sines can never sum above 0.5, about -6 dBFS, while the 60 Hz part alone peaks near
    // -8 dBFS, far over the -30 dB threshold.
    auto left = fettest::sine (48000, 0.4, 60.0, 48000.0);
    const auto mids = fettest::sine (48000, 0.1, 900.0, 48000.0);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] += mids[i];
    auto right = left;
    double largest = 0.0;
    // Calls of 48 samples are 1 ms long, so the modulation is read about 17 times per 60 Hz period
    // and its peak is hardly missed. 48 divides 48000, so the last call ends exactly at the end of
    // the buffers.
    for (size_t s = 0; s < left.size(); s += 48)
    {
        m.process (left.data() + s, right.data() + s, nullptr, nullptr, 48);
        largest = std::max (largest, std::abs (m.getLowFrequencyModulationDb()));
    }
    return largest;
}

template <typename Model>
class FetConditioningTest : public ::testing::Test
{
};

using FetModels = ::testing::Types<StudioFET, VintageFET>;
TYPED_TEST_SUITE (FetConditioningTest, FetModels);
} // namespace

TYPED_TEST (FetConditioningTest, LowFrequencyModulationOnlyForShortReleasesOnContinuousRatios)
{
    const double strongest = largestModulation<TypeParam> (4.0, 40.0);
    const double weaker = largestModulation<TypeParam> (4.0, 200.0);
    EXPECT_GT (strongest, 0.05);
    EXPECT_GT (strongest, weaker);
    // Exactly zero, not merely small: from 345 ms on the modulation has to be off, while 200 ms
    // still may give some.
    EXPECT_EQ (largestModulation<TypeParam> (4.0, 345.0), 0.0);
    EXPECT_EQ (largestModulation<TypeParam> (4.0, 2000.0), 0.0);
    EXPECT_EQ (largestModulation<TypeParam> (28.0, 40.0), 0.0); // a button combination
}
