// The needle meter: needle angles read back from the painted needle, the target arc, the
// face geometry and the transfer graph.
#include "controls/VUMeter.h"

#include "skin/CircuitSkin.h"
#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brovane;

namespace
{
// A face of exactly 1000 x 391 px at (16, 16): one pixel per design unit, pivot at (516, 1019).
constexpr int meterW = 1032, meterH = 423;
const juce::Point<float> pivot (516.0f, 1019.0f);

juce::Image paintAt (VUMeter& meter, float db)
{
    meter.shownValue = db;
    return kittest::render (meterW, meterH, [&] (juce::Graphics& g) { meter.paint (g); });
}

// Angle in degrees (clockwise from straight up) of the pixels that only the needle at db
// darkens, compared with the needle resting at two other values.
float measuredNeedleAngle (VUMeter& meter, float db, float otherA, float otherB)
{
    const auto a = paintAt (meter, db), b = paintAt (meter, otherA), c = paintAt (meter, otherB);
    double sum = 0.0;
    int count = 0;
    for (int y = 20; y < 400; ++y)
        for (int x = 20; x < 1012; ++x)
        {
            const float pa = kittest::brightness (a.getPixelAt (x, y));
            const float ref = std::min (kittest::brightness (b.getPixelAt (x, y)), kittest::brightness (c.getPixelAt (x, y)));
            if (pa < 0.5f * ref)
            {
                sum += std::atan2 ((double) x + 0.5 - pivot.x, pivot.y - ((double) y + 0.5));
                ++count;
            }
        }
    EXPECT_GT (count, 200) << db;
    return count > 0 ? (float) juce::radiansToDegrees (sum / count) : 1000.0f;
}
} // namespace

TEST (VUMeter, NeedleAngleFromThePaintedNeedle)
{
    VUMeter meter;
    meter.setSize (meterW, meterH);
    ASSERT_EQ (meter.faceArea(), juce::Rectangle<float> (16.0f, 16.0f, 1000.0f, 391.0f));

    EXPECT_NEAR (measuredNeedleAngle (meter, 0.0f, -10.0f, -60.0f), 27.7f, 0.4f);
    EXPECT_NEAR (measuredNeedleAngle (meter, -10.0f, 0.0f, -60.0f), 0.0f, 0.4f);
    EXPECT_NEAR (measuredNeedleAngle (meter, -60.0f, 0.0f, -10.0f), -27.7f, 0.4f);
    EXPECT_NEAR (measuredNeedleAngle (meter, 6.0f, -10.0f, -60.0f), 27.7f, 0.4f);

    meter.skin = circuitSkin (1); // style 1: the linear scale
    EXPECT_NEAR (measuredNeedleAngle (meter, 0.0f, -40.0f, -20.0f), 9.2f, 0.4f);
}

TEST (VUMeter, PollsItsSourceAndRepaintsOnlyOnMovement)
{
    VUMeter meter;
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.shownValue, 0.0f); // no source: the needle rests at 0 dB

    float level = -7.0f;
    meter.setSource ([&] { return level; });
    meter.timerCallback();
    EXPECT_EQ (meter.value, -7.0f);
    EXPECT_EQ (meter.shownValue, -7.0f);
}

TEST (VUMeter, TargetArcOnlyAboveAHundredthOfADecibel)
{
    VUMeter meter;
    meter.setSize (meterW, meterH);
    const auto plain = paintAt (meter, -10.0f);

    meter.zoneVisible = true;
    meter.zoneLow = 3.0f;
    meter.zoneHigh = 0.01f;
    EXPECT_TRUE (kittest::sameImage (paintAt (meter, -10.0f), plain));

    meter.zoneHigh = 6.0f;
    EXPECT_FALSE (kittest::sameImage (paintAt (meter, -10.0f), plain));

    meter.zoneVisible = false;
    EXPECT_TRUE (kittest::sameImage (paintAt (meter, -10.0f), plain));
}

TEST (VUMeter, SmallComponentHasAnEmptyFace)
{
    VUMeter meter;
    for (auto size : { juce::Point<int> (30, 200), juce::Point<int> (200, 31), juce::Point<int> (0, 0) })
    {
        meter.setSize (size.x, size.y);
        EXPECT_TRUE (meter.faceArea().isEmpty()) << size.x << " x " << size.y;
        meter.label = "KV-76";
        meter.graphMode = ! meter.graphMode;
        kittest::render (juce::jmax (1, size.x), juce::jmax (1, size.y), [&] (juce::Graphics& g) { meter.paint (g); });
    }
}

TEST (VUMeter, TransferCurve)
{
    VUMeter meter;
    EXPECT_FLOAT_EQ (meter.curveOutput (0.0f), -22.5f);   // threshold -30, ratio 4
    EXPECT_FLOAT_EQ (meter.curveOutput (-40.0f), -40.0f); // below the 0.5 dB knee
    EXPECT_NEAR (meter.curveOutput (-30.0f), -30.0f + (0.25f - 1.0f) * 0.0625f, 1.0e-5f);

    meter.curveKnee = 0.5f; // 12 dB knee
    EXPECT_NEAR (meter.curveOutput (-30.0f), -30.0f - 0.75f * 36.0f / 24.0f, 1.0e-4f);

    meter.curveTableValid = true;
    for (int i = 0; i < VUMeter::curveTableSize; ++i)
        meter.curveTable[(size_t) i] = -60.0f + (float) i / 3.0f;
    EXPECT_NEAR (meter.curveOutput (0.0f), -30.0f, 1.0e-4f);
    EXPECT_NEAR (meter.curveOutput (-59.0f), -60.0f + 0.5f, 1.0e-4f);
}

TEST (VUMeter, GraphModeDrawsUnwrittenHistoryOnTheZeroLine)
{
    // The right panel's plot starts at face.y + 47; its 0 dB line lies 14 px lower. At rest
    // the flat output trace (0 dB) is stroked there; with the rings at -30 dB it is not.
    VUMeter meter;
    meter.setSize (meterW, meterH);
    meter.graphMode = true;
    const auto face = meter.faceArea();
    const int zeroY = (int) (face.getY() + 47.0f + 14.0f);
    const int x = (int) face.getX() + 400;

    const auto rest = paintAt (meter, 0.0f);
    meter.historyInput.fill (-30.0f);
    meter.historyOutput.fill (-30.0f);
    const auto moved = paintAt (meter, 0.0f);
    EXPECT_NE (rest.getPixelAt (x, zeroY), moved.getPixelAt (x, zeroY));

    // The curve at the defaults ends at -22.5 dB: 22.5 / 60 of the left plot's height down.
    const float plotTop = face.getY() + 48.0f, plotHeight = face.getHeight() - 62.0f;
    const int endY = juce::roundToInt (plotTop + 22.5f / 60.0f * plotHeight);
    const int endX = (int) face.getX() + 14 + 134;
    const auto p = rest.getPixelAt (endX, endY);
    const auto below = rest.getPixelAt (endX, endY + 12);
    const auto above = rest.getPixelAt (endX, endY - 12);
    EXPECT_NE (p, above);
    EXPECT_GT (std::abs (kittest::brightness (p) - kittest::brightness (above)),
               std::abs (kittest::brightness (below) - kittest::brightness (above)));
}

// In graph mode the history's scale labels stand inside the history's area, which clips them:
// the lowest, "-30", lies on the area's bottom edge and keeps its glyphs above it.
TEST (VUMeter, GraphLabelsStayInsideTheHistory)
{
    VUMeter meter;
    meter.setSize (612, 214); // as in the editor
    EXPECT_TRUE (meter.drawnTexts().empty());
    meter.graphMode = true;
    const auto texts = meter.drawnTexts();
    ASSERT_EQ (texts.size(), 7u); // 0, -6, ... -30 and "dB"
    for (const auto& t : texts)
    {
        ASSERT_FALSE (t.clip.isEmpty());
        EXPECT_TRUE (t.clip.contains (inkBounds (t))) << t.text << " " << inkBounds (t).toString() << " in " << t.clip.toString();
    }
    EXPECT_EQ (texts[5].text, "-30");
}
