// The fader law, the dial functions and the bridge edit counter that the mixer panel, the
// editor and the controller bridge share.
#include "controls/BridgeEditDepth.h"
#include "controls/DialFunctions.h"
#include "controls/FaderLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace brovane;

// Compares pure conversions with worked values and checks a scoped counter across an exception.
// The fader law is tested in both directions and as a round trip, so changing one direction means
// changing its inverse. Out-of-range inputs have fixed results too, and so does NaN in the fader
// and send text functions.
TEST (FaderLaw, FractionToGainAtTheMarks)
{
    struct Case
    {
        float fraction, gain;
    };
    // Fraction 0.5 is -12 dB, 0.8 is 0 dB and 1.0 is +6 dB. Fraction 5.0 expects 2.0, so clamping
    // the fraction to 1.0 would miss by 0.0047.
    for (auto c : { Case { 0.0f, 0.0f }, Case { -1.0f, 0.0f }, Case { 0.5f, 0.2512f },
                    Case { 0.8f, 1.0f }, Case { 1.0f, 1.9953f }, Case { 5.0f, 2.0f } })
        EXPECT_NEAR (faderFractionToGain (c.fraction), c.gain, 1.0e-4f) << c.fraction;

    EXPECT_EQ (faderFractionToGain (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (FaderLaw, GainToFractionAndBack)
{
    struct Case
    {
        float gain, fraction;
    };
    for (auto c : { Case { 0.0005f, 0.0f }, Case { 1.0f, 0.8f }, Case { 2.0f, 1.0f },
                    Case { 0.0009f, 0.0f }, Case { 100.0f, 1.0f } })
        EXPECT_NEAR (gainToFaderFraction (c.gain), c.fraction, 1.0e-5f) << c.gain;

    EXPECT_EQ (gainToFaderFraction (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    for (float f = 0.01f; f <= 1.0f; f += 0.01f)
        EXPECT_NEAR (gainToFaderFraction (faderFractionToGain (f)), f, 1.0e-4f) << f;
}

TEST (FaderLaw, SendText)
{
    EXPECT_EQ (formatSendDb (0.0), "+0.0 dB");
    EXPECT_EQ (formatSendDb (-59.4), "-59.4 dB");
    EXPECT_EQ (formatSendDb (-59.5), "-inf");
    EXPECT_EQ (formatSendDb (std::numeric_limits<double>::quiet_NaN()), "-inf");
}

TEST (DialFunctions, TableAndDialText)
{
    const std::vector<double> xs { -60.0, -20.0, 0.0 };
    const std::vector<float> ys { 1.0f, 0.5f, 0.0f };
    EXPECT_EQ (interpolateTable (xs, ys, -100.0), 1.0f);
    // -40 is half way from -60 to -20, hence half way from 1.0 to 0.5.
    EXPECT_FLOAT_EQ (interpolateTable (xs, ys, -40.0), 0.75f);
    EXPECT_FLOAT_EQ (interpolateTable (xs, ys, -10.0), 0.25f);
    EXPECT_EQ (interpolateTable (xs, ys, 10.0), 0.0f);
    EXPECT_EQ (interpolateTable ({}, {}, 1.0), 0.0f);

    EXPECT_EQ (dialText (-90.0), "10.0");
    EXPECT_EQ (dialText (-60.0), "10.0");
    // 6 dB per dial unit, sign dropped: 30 / 6 = 5.0.
    EXPECT_EQ (dialText (-30.0), "5.0");
    EXPECT_EQ (dialText (0.0), "0.0");
    EXPECT_EQ (dialText (6.0), "0.0");
}

TEST (BridgeEditDepth, RaisedOnlyWhileTheWriteRuns)
{
    EXPECT_EQ (bridgeEditDepth.load(), 0);

    try
    {
        ScopedBridgeEdit edit;
        EXPECT_EQ (bridgeEditDepth.load(), 1);
        throw std::runtime_error ("write failed");
    }
    catch (const std::runtime_error&)
    {
    }

    // Unwinding destroys the edit before the handler runs, which lowers the count.
    EXPECT_EQ (bridgeEditDepth.load(), 0);
}
