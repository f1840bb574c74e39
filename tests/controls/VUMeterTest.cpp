// The needle meter: needle angles read back from the painted needle, the target arc, the
// face geometry and the transfer graph.
#include "controls/VUMeter.h"

#include "controls/PaintCaching.h"

#include "skin/CircuitSkin.h"
#include "controls/MeterTestSupport.h"
#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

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

namespace
{

// The meter painted at a pixel scale, from its cached layer or drawn directly.
juce::Image paintScaled (VUMeter& meter, float scale, bool cached)
{
    meter.cachesStaticLayer = cached;
    return kittest::render (juce::roundToInt ((float) meter.getWidth() * scale), juce::roundToInt ((float) meter.getHeight() * scale),
                            [&] (juce::Graphics& g) {
                                g.addTransform (juce::AffineTransform::scale (scale));
                                meter.paint (g);
                            });
}

void fillGraphData (VUMeter& meter, float phase)
{
    for (int i = 0; i < VUMeter::historyLength; ++i)
    {
        meter.historyInput[(size_t) i] = -30.0f + 20.0f * std::sin ((float) i * 0.07f + phase);
        meter.historyOutput[(size_t) i] = -36.0f + 12.0f * std::sin ((float) i * 0.05f + phase);
        meter.historyReduction[(size_t) i] = 6.0f + 5.0f * std::sin ((float) i * 0.11f + phase);
    }
    meter.historyWrite = 123;
    meter.curveTableValid = true;
    for (int i = 0; i < VUMeter::curveTableSize; ++i)
        meter.curveTable[(size_t) i] = juce::jmin (-60.0f + (float) i * 2.0f / 3.0f, -40.0f + (float) i * 0.1f);
    meter.curveThreshold = -40.0f;
    meter.inputLevel = -12.0f;
}
} // namespace

TEST (VUMeter, CachedDrawingEqualsDirectDrawing)
{
    struct Case
    {
        int circuit;
        bool graph;
        float value;
    };
    // Skins 0 (dark face), 1 (linear scale), 2 (light face) and 6, in both modes, at scales 1 and 2.
    for (const auto& c : { Case { 0, false, -7.0f }, Case { 1, false, -25.0f }, Case { 2, false, -3.0f }, Case { 6, false, -45.0f },
                           Case { 0, true, -7.0f }, Case { 2, true, -12.5f }, Case { 8, true, 0.0f } })
        for (const float scale : { 1.0f, 2.0f })
        {
            VUMeter meter;
            meter.setSize (612, 214);
            meter.skin = circuitSkin (c.circuit);
            meter.label = "KV-76";
            meter.zoneVisible = true;
            meter.zoneLow = 3.0f;
            meter.zoneHigh = 8.0f;
            meter.graphMode = c.graph;
            meter.shownValue = c.value;
            fillGraphData (meter, (float) c.circuit);

            const auto direct = paintScaled (meter, scale, false);
            EXPECT_TRUE (kittest::sameImage (paintScaled (meter, scale, true), direct)) << c.circuit << (c.graph ? " graph" : " needle") << " at " << scale;

            // A later frame over the same layer: the needle or the traces moved.
            meter.shownValue -= 4.0f;
            fillGraphData (meter, 1.0f + (float) c.circuit);
            EXPECT_TRUE (kittest::sameImage (paintScaled (meter, scale, true), paintScaled (meter, scale, false))) << c.circuit;
        }
}

TEST (VUMeter, StaticLayerIsRenderedOnceWhileTheMeterMoves)
{
    VUMeter meter;
    meter.setSize (612, 214);
    meter.label = "KV-D1";
    for (float db : { -20.0f, -10.0f, -3.0f, 0.0f })
        paintAt (meter, db);
    EXPECT_EQ (meter.staticLayerRenders, 1);

    meter.graphMode = true;
    for (int i = 0; i < 4; ++i)
    {
        fillGraphData (meter, (float) i);
        paintAt (meter, -6.0f);
    }
    EXPECT_EQ (meter.staticLayerRenders, 2);

    // What the layer shows: the label, the target zone, the skin, the size and the pixel scale.
    meter.graphMode = false;
    paintAt (meter, -6.0f);
    meter.label = "KV-160";
    paintAt (meter, -6.0f);
    meter.zoneVisible = true;
    meter.zoneHigh = 6.0f;
    paintAt (meter, -6.0f);
    meter.skin = circuitSkin (5);
    paintAt (meter, -6.0f);
    EXPECT_EQ (meter.staticLayerRenders, 6);
    paintScaled (meter, 2.0f, true);
    EXPECT_EQ (meter.staticLayerRenders, 7);
    EXPECT_TRUE (meter.isOpaque());
}

TEST (VUMeter, NeedleMovesRepaintOnlyWhereTheNeedleWasAndGoes)
{
    VUMeter meter;
    meter.setSize (612, 214);
    float level = -20.0f;
    meter.setSource ([&] { return level; });
    meter.setVisible (true);
    juce::RectangleList<int> asked;
    meter.setCachedComponentImage (new metertest::RepaintRecorder (asked, meter));

    meter.timerCallback();
    asked.clear();
    const auto before = paintAt (meter, meter.shownValue);
    for (const float next : { -18.0f, -5.0f, -45.0f })
    {
        const float previous = level;
        level = next;
        meter.timerCallback();
        const auto area = asked.getBounds();
        EXPECT_TRUE (area.contains (meter.needleArea (previous))) << next;
        EXPECT_TRUE (area.contains (meter.needleArea (next))) << next;
        EXPECT_LT (area.getWidth() * area.getHeight(), meter.getWidth() * meter.getHeight() / 3) << next;
        asked.clear();
    }
    // Every pixel the needle changes lies in its areas.
    const auto after = paintAt (meter, -45.0f);
    EXPECT_TRUE (metertest::differencesWithin (before, after, meter.needleArea (-20.0f).getUnion (meter.needleArea (-45.0f))));

    meter.timerCallback(); // no movement, no repaint
    EXPECT_TRUE (asked.isEmpty());
    meter.setCachedComponentImage (nullptr);
}

TEST (VUMeter, GraphRepaintsOnlyThePartsWhoseDataChanged)
{
    VUMeter meter;
    meter.setSize (612, 214);
    meter.graphMode = true;
    meter.setVisible (true);
    fillGraphData (meter, 0.0f);
    float level = -6.0f;
    meter.setSource ([&] { return level; });
    juce::RectangleList<int> asked;
    meter.setCachedComponentImage (new metertest::RepaintRecorder (asked, meter));
    meter.timerCallback();

    const auto face = meter.faceArea();
    const auto plot = meter.curvePlotArea (face).getSmallestIntegerContainer().expanded (1);
    const auto traces = meter.levelGraphArea (face).getSmallestIntegerContainer().expanded (1);
    // The readout's rows across the whole level graph, so that no clip edge falls on a trace.
    const auto rows = meter.readoutArea (face).getSmallestIntegerContainer().expanded (1);
    const auto readout = traces.withY (rows.getY()).withBottom (rows.getBottom());

    struct Step
    {
        const char* what;
        std::function<void()> change;
        juce::Rectangle<int> area;
    };
    const std::vector<Step> steps {
        { "nothing", [] {}, {} },
        { "rings", [&] { fillGraphData (meter, 1.0f); meter.historyWrite = 124; }, traces },
        { "input level", [&] { meter.inputLevel = -20.0f; }, meter.inputPointArea (-12.0f).getUnion (meter.inputPointArea (-20.0f)) },
        { "curve", [&] { meter.curveTable[40] -= 3.0f; }, plot },
        { "readout", [&] { level = -7.0f; }, readout },
        { "value below a tenth", [&] { level = -7.02f; }, {} },
    };
    for (const auto& step : steps)
    {
        meter.shownValue = level;
        const auto before = paintAt (meter, meter.shownValue);
        asked.clear();
        step.change();
        meter.timerCallback();
        EXPECT_EQ (asked.getBounds(), step.area) << step.what;
        EXPECT_TRUE (metertest::differencesWithin (before, paintAt (meter, meter.shownValue), step.area)) << step.what;
    }
    meter.setCachedComponentImage (nullptr);
}

TEST (VUMeter, NothingIsRepaintedUnderAnOpaqueComponentAbove)
{
    juce::Component parent;
    parent.setSize (700, 300);
    VUMeter meter;
    meter.setBounds (20, 20, 612, 214);
    parent.addAndMakeVisible (meter);
    float level = -20.0f;
    meter.setSource ([&] { return level; });
    juce::RectangleList<int> asked;
    meter.setCachedComponentImage (new metertest::RepaintRecorder (asked, meter));
    meter.timerCallback();

    struct Cover : juce::Component, brovane::PartlyOpaque
    {
        juce::Rectangle<int> part;
        juce::Rectangle<int> opaqueArea() const override { return part; }
    } cover;
    cover.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (cover);

    const auto move = [&] (float to) {
        asked.clear();
        level = to;
        meter.timerCallback();
        return ! asked.isEmpty();
    };
    EXPECT_TRUE (move (-10.0f)); // the cover paints nothing opaquely
    cover.part = cover.getLocalBounds().reduced (10);
    EXPECT_FALSE (move (-3.0f));
    cover.part = { 0, 0, 700, 100 }; // covers the meter's top only
    EXPECT_TRUE (move (-30.0f));
    cover.part = {};
    cover.setOpaque (true);
    EXPECT_FALSE (move (-12.0f));
    cover.setVisible (false);
    EXPECT_TRUE (move (-25.0f));
    meter.setCachedComponentImage (nullptr);
}

TEST (VUMeter, FramesOfPartialRepaintsShowWhatAWholePaintShows)
{
    // Replays what the meter asks to repaint onto a canvas, as the window does (one paint over
    // all areas asked since the last), while the needle and the graph's data move; each frame
    // must equal the meter painted whole.
    for (const bool graph : { false, true })
    {
        VUMeter meter;
        meter.setSize (612, 214);
        meter.setVisible (true);
        meter.graphMode = graph;
        meter.label = "KV-D1";
        float level = -20.0f;
        meter.setSource ([&] { return level; });
        juce::RectangleList<int> areas;
        meter.setCachedComponentImage (new metertest::RepaintRecorder (areas, meter));
        fillGraphData (meter, 0.0f);
        meter.timerCallback();

        auto canvas = kittest::render (612, 214, [&] (juce::Graphics& g) { meter.paint (g); });
        juce::Random random (42);
        for (int frame = 0; frame < 40; ++frame)
        {
            areas.clear();
            level = -30.0f + 30.0f * random.nextFloat();
            if (frame % 2 == 0) // the editor's 33 ms refresh writes the graph's data every other tick
            {
                fillGraphData (meter, (float) frame * 0.37f);
                meter.historyWrite = frame % VUMeter::historyLength;
                meter.inputLevel = -40.0f + 40.0f * random.nextFloat();
            }
            meter.timerCallback();
            if (! areas.isEmpty())
            {
                juce::Graphics g (canvas);
                g.reduceClipRegion (areas);
                meter.paint (g);
            }
            const auto whole = kittest::render (612, 214, [&] (juce::Graphics& g) { meter.paint (g); });
            ASSERT_TRUE (kittest::sameImage (canvas, whole)) << (graph ? "graph" : "needle") << " frame " << frame;
        }
        meter.setCachedComponentImage (nullptr);
    }
}

TEST (VUMeter, RepaintingAPartOfTheFaceGivesThePixelsOfAWholePaint)
{
    // Repaints of parts of the face over a whole paint (any part of the needle face; the areas the
    // graph asks for): the pixels stay those of the whole paint, also along the clips' right
    // edges, which the framework's path fills cut into.
    for (const bool graph : { false, true })
    {
        VUMeter meter;
        meter.setSize (612, 214);
        meter.graphMode = graph;
        meter.label = "KV-D1";
        fillGraphData (meter, 0.3f);
        meter.shownValue = -8.0f;
        const auto whole = kittest::render (612, 214, [&] (juce::Graphics& g) { meter.paint (g); });
        const auto face = meter.faceArea();
        const auto graphAreas = { meter.curvePlotArea (face).getSmallestIntegerContainer().expanded (1),
                                  meter.levelGraphArea (face).getSmallestIntegerContainer().expanded (1),
                                  meter.readoutRepaintArea (face),
                                  meter.inputPointArea (-12.0f), meter.inputPointArea (-50.0f), meter.inputPointArea (0.0f) };
        const auto needleAreas = { juce::Rectangle<int> (30, 60, 140, 130), juce::Rectangle<int> (150, 100, 100, 60),
                                   juce::Rectangle<int> (180, 60, 440, 130), juce::Rectangle<int> (400, 70, 77, 90),
                                   meter.needleArea (-3.0f), meter.needleArea (-8.0f) };
        for (const auto clip : graph ? graphAreas : needleAreas)
        {
            auto part = whole.createCopy();
            {
                juce::Graphics g (part);
                g.reduceClipRegion (clip);
                meter.paint (g);
            }
            EXPECT_TRUE (kittest::sameImage (part, whole)) << (graph ? "graph " : "needle ") << clip.toString();
        }
    }
}

TEST (VUMeter, AReadoutRepaintGivesTheWholePaintsPixelsWhereverTheTracesRun)
{
    // The readout's rows lie just above the 0 dB line: a repaint of them alone leaves out the
    // traces that cannot reach them. Traces on, at and just below the line, and a reduction at 0,
    // must give the pixels of a whole paint there, at both pixel densities.
    struct Levels
    {
        float input, output, reduction;
    };
    for (const auto levels : { Levels { 3.0f, 0.0f, 0.0f }, Levels { 0.0f, -0.3f, 0.0f }, Levels { -0.6f, -1.0f, 0.2f },
                               Levels { -1.5f, -2.0f, 1.0f }, Levels { -3.0f, -12.0f, 6.0f }, Levels { -40.0f, -60.0f, 20.0f } })
        for (const float scale : { 1.0f, 2.0f })
        {
            VUMeter meter;
            meter.setSize (612, 214);
            meter.graphMode = true;
            fillGraphData (meter, 0.0f);
            meter.historyInput.fill (levels.input);
            meter.historyOutput.fill (levels.output);
            meter.historyReduction.fill (levels.reduction);
            meter.historyInput[40] = -20.0f; // one dip, so that no trace is a straight line
            meter.shownValue = -levels.reduction;

            const auto face = meter.faceArea();
            const auto readout = meter.readoutRepaintArea (face);
            const auto paint = [&] (juce::Image& image, bool part) {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                if (part)
                    g.reduceClipRegion (readout);
                meter.paint (g);
            };
            juce::Image whole (juce::Image::ARGB, (int) (612 * scale), (int) (214 * scale), true);
            paint (whole, false);
            auto part = whole.createCopy();
            // Over another picture, so that a trace left out where it draws shows.
            {
                juce::Graphics g (part);
                g.fillAll (juce::Colours::magenta);
            }
            paint (part, true);
            const auto rows = (readout.toFloat() * scale).getSmallestIntegerContainer();
            EXPECT_TRUE (kittest::sameImage (part.getClippedImage (rows), whole.getClippedImage (rows)))
                << levels.input << " / " << levels.output << " / " << levels.reduction << " dB at scale " << scale;
        }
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
