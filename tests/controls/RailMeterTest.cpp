// The rail mapping, the rail painter and the rail meter's polling and layout.
#include "controls/RailMeter.h"

#include "processor/TarnelCompressorProcessor.h"
#include "controls/MeterTestSupport.h"
#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace brovane;

namespace
{
// Calls paint directly after setting the size, so a picture depends only on the meter's fields and
// not on a window or a timer tick. The white background makes the gaps between rails recognisable.
juce::Image paintMeter (GrRailMeter& meter, int w, int h)
{
    meter.setSize (w, h);
    return kittest::render (
        w, h, [&] (juce::Graphics& g) { meter.paint (g); }, juce::Colours::white);
}

// The rail is 100 pixels high, so a fraction times 100 is its row: a marker at 0.5 is looked for
// at row 50. A marker of -1 means none.
juce::Image paintRail (bool levelStyle, float fraction, float marker, bool clip = false)
{
    return kittest::render (13, 100, [&] (juce::Graphics& g) { drawRail (g, { 0.0f, 0.0f, 13.0f, 100.0f }, levelStyle, fraction, marker, clip); });
}
} // namespace

TEST (RailFraction, FollowsTheVuTravel)
{
    struct Case
    {
        float gr, fraction;
    };
    // Past 30 dB the fraction stays at 1 and below 0 dB it stays at 0, so odd readings cannot run
    // off the rail.
    for (auto c : { Case { 0.0f, 0.0f }, Case { 3.0f, 0.205f }, Case { 10.0f, 0.639f }, Case { 30.0f, 1.0f },
                    Case { 45.0f, 1.0f }, Case { -5.0f, 0.0f } })
        EXPECT_NEAR (railFraction (c.gr), c.fraction, 0.001f) << c.gr;

    // A reading that is not a number shows as the full rail, not as an idle one.
    EXPECT_EQ (railFraction (std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST (DrawRail, ShortFillIsSkippedButItsMarkerIsDrawn)
{
    const auto empty = paintRail (false, 0.0f, -1.0f);
    const auto sliver = paintRail (false, 0.004f, -1.0f); // 0.4 px
    EXPECT_TRUE (kittest::sameImage (empty, sliver));

    // 0.2 of 100 pixels fills the top 20 rows, so row 10 lies inside the fill.
    const auto filled = paintRail (false, 0.2f, -1.0f);
    EXPECT_GT (filled.getPixelAt (6, 10).getRed(), empty.getPixelAt (6, 10).getRed() + 60);

    const auto marked = paintRail (false, 0.004f, 0.5f);
    EXPECT_FALSE (kittest::sameImage (empty, marked));
    EXPECT_GT (marked.getPixelAt (6, 50).getRed(), empty.getPixelAt (6, 50).getRed() + 60);
    EXPECT_EQ (marked.getPixelAt (6, 10), empty.getPixelAt (6, 10));
}

// In the level style the fraction is where the fill starts, measured from the top: 0 is a full
// rail and 1 an empty one. At 0.5 the fill starts at row 50, so row 30 is empty and row 70 filled.
TEST (DrawRail, LevelFillRunsFromTheBottom)
{
    const auto empty = paintRail (true, 1.0f, -1.0f);
    const auto full = paintRail (true, 0.0f, -1.0f);
    for (int y : { 2, 50, 97 })
        EXPECT_NE (full.getPixelAt (6, y), empty.getPixelAt (6, y)) << y;

    // Half way: the upper half stays empty.
    const auto half = paintRail (true, 0.5f, -1.0f);
    EXPECT_EQ (half.getPixelAt (6, 30), empty.getPixelAt (6, 30));
    EXPECT_NE (half.getPixelAt (6, 70), empty.getPixelAt (6, 70));
}

TEST (GrRailMeter, IdleWithoutSourceAndClampsWhatTheSourceGives)
{
    GrRailMeter meter;
    EXPECT_FALSE (meter.isTimerRunning());
    // The callback is called by hand, here and below, so the test needs no running message loop.
    meter.timerCallback(); // no source: nothing changes
    EXPECT_EQ (meter.railA, 0.0f);

    meter.setSource ([] (float& a, float& b, float& pa, float& pb) {
        a = -3.0f;
        b = 45.0f;
        pa = -3.0f;
        pb = std::numeric_limits<float>::quiet_NaN();
    });
    // Setting a source is what starts the polling, every 16 ms.
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 16);
    meter.timerCallback();
    EXPECT_EQ (meter.railA, 0.0f);
    // 45 dB is held at the 30 dB end of the scale, and negative readings at 0.
    EXPECT_EQ (meter.railB, 30.0f);
    EXPECT_EQ (meter.peakA, 0.0f);
    // A peak that is not a number becomes 0 here, although railFraction would turn it into a full
    // rail; the meter must therefore sort it out before mapping it.
    EXPECT_EQ (meter.peakB, 0.0f);
}

TEST (GrRailMeter, FourRailsOfThirteenPixelsCentred)
{
    GrRailMeter meter;
    const auto image = paintMeter (meter, 100, 80);
    const auto white = juce::Colours::white;
    // Two pairs of rails with 3 pixels inside a pair and 12 between the pairs: 4 * 13 + 2 * 3 + 12
    // = 70, which leaves 15 on each side of 100.
    for (int x0 : { 15, 31, 56, 72 })
    {
        EXPECT_EQ (image.getPixelAt (x0 - 1, 40), white) << x0;
        EXPECT_NE (image.getPixelAt (x0, 40), white) << x0;
        EXPECT_NE (image.getPixelAt (x0 + 12, 40), white) << x0;
        EXPECT_EQ (image.getPixelAt (x0 + 13, 40), white) << x0;
    }
}

TEST (GrRailMeter, HeldPeakMarkerColours)
{
    GrRailMeter meter;
    const auto silent = paintMeter (meter, 100, 120);

    // Level rail 1 spans x 56..68; a marker at -0.05 dB sits on the top rows, -50 dB at 100.
    meter.levelPeakLeft = -0.05f;
    auto image = paintMeter (meter, 100, 120);
    const auto red = image.getPixelAt (62, 0);
    EXPECT_GT ((int) red.getRed(), 150);
    EXPECT_LT ((int) red.getGreen(), 110);

    // 120 rows for 60 dB are 2 rows per dB, so -50 dB lands on row 100. Away from the top the
    // marker is a neutral light colour, with red and green close together.
    meter.levelPeakLeft = -50.0f;
    image = paintMeter (meter, 100, 120);
    const auto white = image.getPixelAt (62, 100);
    EXPECT_GT ((int) white.getGreen(), 130);
    EXPECT_NEAR ((int) white.getRed(), (int) white.getGreen(), 20);

    // Below the scale no marker is drawn at all, so the picture equals that of an untouched meter.
    meter.levelPeakLeft = -99.0f;
    EXPECT_TRUE (kittest::sameImage (paintMeter (meter, 100, 120), silent));
}

TEST (GrRailMeter, LevelsFillTheLevelRails)
{
    GrRailMeter meter;
    const auto silent = paintMeter (meter, 100, 120);

    meter.levelLeft = 0.0f;
    // -60 dB is the bottom of the scale: the rail stays empty even in its last rows.
    meter.levelRight = -60.0f;
    const auto image = paintMeter (meter, 100, 120);
    EXPECT_NE (image.getPixelAt (62, 5), silent.getPixelAt (62, 5)); // rail 1 full
    EXPECT_NE (image.getPixelAt (62, 115), silent.getPixelAt (62, 115));
    EXPECT_EQ (image.getPixelAt (78, 60), silent.getPixelAt (78, 60)); // rail 2 empty
    EXPECT_EQ (image.getPixelAt (78, 115), silent.getPixelAt (78, 115));
}

TEST (GrRailMeter, ReadsTheProcessorsRailsThroughTheActivityRamp)
{
    TarnelCompressorProcessor processor;
    processor.railA = 12.0f;
    processor.railB = 40.0f;
    processor.railMarkerA = 14.0f;
    processor.railMarkerB = 6.0f;
    // The ramp multiplies before the 30 dB limit applies: 40 * 0.5 gives 20, where limiting first
    // would give 15.
    processor.activity = 0.5f;

    GrRailMeter meter;
    meter.setSource (railSourceOf (processor));
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.railA, 6.0f);
    EXPECT_FLOAT_EQ (meter.railB, 20.0f);
    EXPECT_FLOAT_EQ (meter.peakA, 7.0f);
    EXPECT_FLOAT_EQ (meter.peakB, 3.0f);

    // A rendered block moves them for real: a loud tone through a low threshold.
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto* threshold = processor.parameters.getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-40.0f));
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 40 blocks of 512 are about 0.43 s, time for the gain reduction to build up. The sample index
    // runs on from block to block to keep the tone unbroken, and the buffer is refilled because
    // processBlock works in place.
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.7f * std::sin ((float) (b * 512 + i) * 0.05f));
        processor.processBlock (buffer, midi);
    }
    meter.timerCallback();
    EXPECT_GT (meter.railA, 3.0f);
    EXPECT_GE (meter.peakA, meter.railA);
}

// Checks the repaint requests from both sides: they must cover every pixel that changed, and stay
// under a limit of rows for each step. The steps build on one another, so changing their order
// changes what each one has to repaint.
TEST (GrRailMeter, RepaintsOnlyTheRowsThatChanged)
{
    GrRailMeter meter;
    meter.setSize (88, 512);
    meter.setVisible (true);
    // The source reads these by reference, so a step only assigns to them and the next timer
    // callback picks the values up.
    float a = 6.0f, b = 3.0f, pa = 9.0f, pb = 3.0f;
    meter.setSource ([&] (float& ra, float& rb, float& ma, float& mb) {
        ra = a;
        rb = b;
        ma = pa;
        mb = pb;
    });
    meter.levelLeft = -20.0f;
    meter.levelPeakLeft = -12.0f;
    meter.levelRight = -100.0f;
    juce::RectangleList<int> asked;
    // The meter owns the recorder, which writes into asked. As asked is destroyed before the
    // meter, the recorder is removed at the end of the test.
    meter.setCachedComponentImage (new metertest::RepaintRecorder (asked, meter));
    asked.clear();
    meter.timerCallback();
    for (int rail = 0; rail < 4; ++rail) // at first every rail whole
        EXPECT_TRUE (asked.containsRectangle (meter.railArea (rail).toNearestInt())) << rail;

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int mostRows; // of the 4 x 512 that repainting every rail takes
    };
    const std::vector<Step> steps {
        { "nothing", [] {}, 0 },
        { "rail A deeper", [&] { a = 12.0f; }, 160 },
        { "rail B released", [&] { b = 0.0f; }, 160 },
        { "marker A", [&] { pa = 14.0f; }, 20 },
        { "level rail 1 up", [&] { meter.levelLeft = -6.0f; }, 140 },
        { "held peak clips", [&] { meter.levelPeakLeft = -0.05f; }, 20 },
        { "level rail 2 from silence", [&] { meter.levelRight = -30.0f; meter.levelPeakRight = -30.0f; }, 300 },
        { "all at once", [&] { a = 1.0f; b = 25.0f; pb = 28.0f; meter.levelLeft = -40.0f; meter.levelPeakLeft = -99.5f; }, 1200 },
    };
    // The window's picture: each step repaints only what the meter asked for, over the last.
    auto canvas = paintMeter (meter, 88, 512);
    for (const auto& step : steps)
    {
        // Painted before the clear, so that nothing from this painting can count as a request of
        // the step.
        const auto before = paintMeter (meter, 88, 512);
        asked.clear();
        step.change();
        meter.timerCallback();
        const auto after = paintMeter (meter, 88, 512);
        EXPECT_TRUE (metertest::differencesWithin (before, after, asked)) << step.what;
        if (! asked.isEmpty())
        {
            juce::Graphics g (canvas);
            // Only the requested rows are painted over, as in a window; a row the meter forgot
            // keeps its old pixels and fails the comparison below.
            g.reduceClipRegion (asked);
            g.fillAll (juce::Colours::white); // what lies below: paintMeter's background
            meter.paint (g);
        }
        EXPECT_TRUE (kittest::sameImage (canvas, after)) << step.what;
        // Heights are summed over the rectangles, so the same row in two rails counts twice, in
        // line with the 4 x 512 total.
        int rows = 0;
        for (const auto& r : asked)
            rows += r.getHeight();
        EXPECT_LE (rows, step.mostRows) << step.what;
    }
    meter.setCachedComponentImage (nullptr);
}
