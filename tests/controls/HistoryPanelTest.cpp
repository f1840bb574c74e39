// The history panel on a real processor's level-history ring: zoom and glide, pause and
// snapshot, the column reduction and the painted threshold and fills.
#include "controls/HistoryPanel.h"

#include "controls/HistoryFade.h"
#include "controls/LevelGraph.h"
#include "controls/MeterTestSupport.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/CircuitSkin.h"
#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace brovane;

namespace
{
// 632 x 200 px: a face 600 px wide, so one column per pixel gives 600 columns.
struct HistoryFixture : ::testing::Test
{
    TarnelCompressorProcessor processor;
    HistoryPanel panel;

    HistoryFixture()
    {
        panel.history = &processor;
        panel.setSize (632, 200);
    }

    juce::Image paint()
    {
        return kittest::render (panel.getWidth(), panel.getHeight(), [&] (juce::Graphics& g) { panel.paint (g); });
    }

    void fillRing (LevelHistoryRecord r)
    {
        for (auto& record : processor.levelHistory)
            record.store (r);
    }

    void setRecord (int index, LevelHistoryRecord r)
    {
        processor.levelHistory[(size_t) index].store (r);
    }

    // The panel painted whole at a pixel scale, as a window of that scale paints it.
    juce::Image paintAt (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (632 * scale), juce::roundToInt (200 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paint (g);
        return image;
    }
};

// Pixels of every colour and opacity, stored as the framework stores them.
juce::Image noise (juce::Image::PixelFormat format, int w, int h, int seed)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256)));
    return image;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

TEST (HistoryFade, TwoBlitsGiveThePixelsOfTheStrips)
{
    // The fixture's panel (632 x 200): the last 13 px begin at 603, the graph's rows are 45..183.
    // A repaint of the graph draws the strips whole: there the blits give their pixels. A clip
    // whose edge cuts a strip would make the framework blend its first column by a factor one
    // step apart; the blits give such a repaint the whole paint's pixels instead.
    const HistoryFade::Area area { 603, 45, 139 };
    for (const float scale : { 1.0f, 2.0f, 4.0f })
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            const int w = juce::roundToInt (632 * scale), h = juce::roundToInt (200 * scale);
            const auto background = noise (format, w, h, 1);
            HistoryFade fade;
            fade.prepare (background, scale, area);
            ASSERT_TRUE (fade.hasLayers()) << scale;

            const auto canvas = noise (juce::Image::ARGB, w, h, 2);
            const auto render = [&] (juce::Rectangle<int> clip, const std::function<void (juce::Graphics&)>& draw) {
                auto image = canvas.createCopy();
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (clip);
                g.setColour (juce::Colours::black.withAlpha (0.3f)); // an image takes the colour's alpha
                draw (g);
                return image;
            };
            const auto strips = [&] (juce::Graphics& g) { HistoryFade::drawStrips (g, background, scale, area); };
            const auto blits = [&] (juce::Graphics& g) { fade.draw (g, background, scale, area); };

            const juce::Rectangle<int> whole (0, 0, 632, 200);
            const auto byStrips = render (whole, strips);
            const auto byBlits = render (whole, blits);
            EXPECT_FALSE (sameBytes (byStrips, canvas));
            EXPECT_TRUE (sameBytes (byStrips, byBlits)) << "scale " << scale << ", format " << (int) format;

            const juce::Rectangle<int> part (530, 70, 61, 33);
            auto expected = canvas.createCopy();
            {
                juce::Graphics g (expected);
                const auto device = (part.toFloat() * scale).toNearestInt();
                expected.clear (device); // so that drawing the piece copies it
                g.drawImageAt (byBlits.getClippedImage (device), device.getX(), device.getY());
            }
            EXPECT_TRUE (sameBytes (render (part, blits), expected)) << "scale " << scale << ", format " << (int) format;
        }

    // Where a device pixel is not a whole part of the panel's, the strips are drawn one by one.
    HistoryFade fade;
    fade.prepare (noise (juce::Image::RGB, 948, 300, 1), 1.5f, area);
    EXPECT_FALSE (fade.hasLayers());
}

TEST_F (HistoryFixture, TheBackgroundCoversTheTracesOverTheLast13Pixels)
{
    // With the threshold line drawn, loud traces and silent ones leave the same pixels there.
    panel.thresholdLevel = -18.0f;
    for (const float scale : { 1.0f, 2.0f })
    {
        fillRing ({ 1.0f, 0.7f, 14.0f });
        const auto loud = paintAt (scale);
        fillRing ({ 0.0f, 0.0f, 0.0f });
        const auto silent = paintAt (scale);

        const auto cover = (juce::Rectangle<int> (603, 45, 13, 139).toFloat() * scale).toNearestInt();
        EXPECT_FALSE (kittest::sameImage (loud, silent)) << scale;
        EXPECT_TRUE (kittest::sameImage (loud.getClippedImage (cover), silent.getClippedImage (cover))) << scale;
    }
}

TEST (HistoryPanelZoom, TargetStaysInRangeAndSpanGlidesOntoIt)
{
    HistoryPanel panel;
    panel.spanTarget = 0.5f;
    panel.zoomInButton.onClick();
    EXPECT_EQ (panel.spanTarget, 0.5f);

    panel.spanTarget = 30.0f;
    panel.zoomOutButton.onClick();
    EXPECT_EQ (panel.spanTarget, 30.0f);

    panel.spanTarget = 8.0f;
    for (int i = 0; i < 3; ++i)
        panel.zoomInButton.onClick();
    EXPECT_NEAR (panel.spanTarget, 2.370f, 0.001f);

    float previous = panel.span;
    int ticks = 0;
    while (panel.span != panel.spanTarget && ticks < 200)
    {
        panel.timerCallback();
        EXPECT_LT (panel.span, previous);
        EXPECT_GE (panel.span, panel.spanTarget);
        previous = panel.span;
        ++ticks;
    }
    EXPECT_EQ (panel.span, panel.spanTarget);
    EXPECT_GT (ticks, 10);
    EXPECT_LT (ticks, 60);

    panel.zoomBy (std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (panel.spanTarget, 2.370f, 0.001f);
}

TEST (HistoryPanelZoom, WheelOnlyWithCtrlWhileExpanded)
{
    HistoryPanel panel;
    panel.setSize (300, 200);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto at = metertest::mouseAt (panel, { 100.0f, 100.0f }, ctrl);

    panel.mouseWheelMove (at, metertest::wheelBy (0.5f));
    EXPECT_EQ (panel.spanTarget, 8.0f); // not expanded

    panel.setExpanded (true);
    panel.mouseWheelMove (metertest::mouseAt (panel, { 100.0f, 100.0f }), metertest::wheelBy (0.5f));
    EXPECT_EQ (panel.spanTarget, 8.0f); // no Ctrl
    panel.mouseWheelMove (at, metertest::wheelBy (0.0f));
    EXPECT_EQ (panel.spanTarget, 8.0f); // no movement

    panel.mouseWheelMove (at, metertest::wheelBy (0.25f));
    EXPECT_NEAR (panel.spanTarget, 8.0f / std::exp (0.5f), 1.0e-4f); // up shortens
    panel.mouseWheelMove (at, metertest::wheelBy (0.25f, true));
    EXPECT_NEAR (panel.spanTarget, 8.0f, 1.0e-4f);
}

TEST_F (HistoryFixture, ClicksPauseOnlyInsideTheGraphWhileExpanded)
{
    paint(); // sets the pause area: the graph without its rightmost 24 px
    const auto area = panel.pauseArea;
    ASSERT_EQ (area, juce::Rectangle<float> (16.0f, 45.0f, 576.0f, 139.0f));

    panel.mouseDown (metertest::mouseAt (panel, area.getCentre()));
    EXPECT_FALSE (panel.paused); // not expanded
    EXPECT_FALSE (panel.pauseButton.isVisible());

    panel.setExpanded (true);
    EXPECT_TRUE (panel.pauseButton.isVisible());
    for (auto p : { juce::Point<float> (area.getRight(), 100.0f), juce::Point<float> (610.0f, 100.0f),
                    juce::Point<float> (100.0f, area.getY() - 1.0f), juce::Point<float> (100.0f, area.getBottom()) })
    {
        panel.mouseDown (metertest::mouseAt (panel, p));
        EXPECT_FALSE (panel.paused) << p.x << ", " << p.y;
    }

    panel.mouseDown (metertest::mouseAt (panel, area.getTopLeft()));
    EXPECT_TRUE (panel.paused);
    EXPECT_EQ (panel.pauseButton.getButtonText(), ">");
    EXPECT_TRUE (panel.pauseButton.getToggleState());

    panel.setExpanded (false); // leaving the expanded view resumes
    EXPECT_FALSE (panel.paused);
    EXPECT_EQ (panel.pauseButton.getButtonText(), "||");
    EXPECT_FALSE (panel.pauseButton.getToggleState());
    EXPECT_FALSE (panel.zoomInButton.isVisible());
}

TEST_F (HistoryFixture, SecondPauseKeepsTheFirstSnapshot)
{
    setRecord (5, { 0.5f, 0.0f, 0.0f });
    processor.historyWriteIndex = 6;
    panel.setPaused (true);
    ASSERT_EQ (panel.snapshot.size(), (size_t) TarnelCompressorProcessor::historySize);
    EXPECT_EQ (panel.snapshot[5].inputPeak, 0.5f);
    EXPECT_EQ (panel.snapshotWrite, 6);

    setRecord (5, { 0.25f, 0.0f, 0.0f });
    processor.historyWriteIndex = 7;
    panel.setPaused (true);
    EXPECT_EQ (panel.snapshot[5].inputPeak, 0.5f);
    EXPECT_EQ (panel.snapshotWrite, 6);

    // While paused the columns come from the snapshot, not from the live ring.
    fillRing ({ 1.0f, 1.0f, 0.0f });
    paint();
    EXPECT_EQ (panel.inputColumns().front(), -60.0f);

    panel.setPaused (false);
    paint();
    EXPECT_NEAR (panel.inputColumns().front(), 0.0f, 1.0e-4f);

    panel.setPaused (true); // a new pause takes a new snapshot
    EXPECT_EQ (panel.snapshot[5].inputPeak, 1.0f);
}

TEST_F (HistoryFixture, ColumnsFromTheRing)
{
    paint();
    ASSERT_EQ (panel.inputColumns().size(), 600u);
    for (auto* column : { &panel.inputColumns(), &panel.outputColumns() })
        for (float v : *column)
            ASSERT_EQ (v, -60.0f); // silence
    for (float v : panel.reductionColumns())
        ASSERT_EQ (v, 0.0f);

    // Write index 0: the newest record is the ring's last one.
    processor.historyWriteIndex = 0;
    setRecord (TarnelCompressorProcessor::historySize - 1, { 1.0f, 0.0f, 12.0f });
    paint();
    EXPECT_NEAR (panel.inputColumns().back(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (panel.reductionColumns().back(), 12.0f, 1.0e-4f);
    EXPECT_EQ (panel.inputColumns().front(), -60.0f);
    EXPECT_EQ (panel.outputColumns().back(), -60.0f);

    fillRing ({ 2.0f, 0.1f, 0.0f });
    paint();
    EXPECT_NEAR (panel.inputColumns()[300], 3.0f, 1.0e-4f); // +6 dB is shown as +3
    EXPECT_NEAR (panel.outputColumns()[300], -20.0f, 1.0e-4f);
}

TEST_F (HistoryFixture, ColumnsReadTheSpanBack)
{
    // One loud millisecond 4 s ago: inside an 8 s span it shows half way, outside a 2 s span not.
    const int w = 10000;
    processor.historyWriteIndex = w;
    setRecord (w - 1 - 4000, { 1.0f, 0.0f, 0.0f });
    paint();
    const auto& column = panel.inputColumns();
    const auto loudest = std::max_element (column.begin(), column.end()) - column.begin();
    EXPECT_NEAR ((double) loudest, 599.0 / 2.0, 3.0);
    EXPECT_GT (column[(size_t) loudest], -6.0f);

    panel.span = panel.spanTarget = 2.0f;
    paint();
    for (float v : panel.inputColumns())
        ASSERT_EQ (v, -60.0f);
}

TEST (HistoryPanelColumns, HistoryDbAndSmoothing)
{
    EXPECT_EQ (HistoryPanel::historyDb (0.00001f), -60.0f);
    EXPECT_EQ (HistoryPanel::historyDb (std::numeric_limits<float>::quiet_NaN()), -60.0f);
    EXPECT_NEAR (HistoryPanel::historyDb (0.1f), -20.0f, 1.0e-4f);
    EXPECT_EQ (HistoryPanel::historyDb (2.0f), 3.0f);

    std::vector<float> v { 0.0f, 0.0f, 8.0f, 0.0f, 0.0f, 0.0f };
    HistoryPanel::smoothColumns (v, 1);
    // Maxima 0 8 8 8 0 0, then the 1-2-1 mean.
    const std::vector<float> expected { 2.0f, 6.0f, 8.0f, 6.0f, 2.0f, 0.0f };
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ (v[i], expected[i]) << i;
}

TEST (LevelGraphMarker, DashedLineOnlyWithinTheRange)
{
    // A 48 dB graph over (10, 10, 200, 114): 0 dB at y 24, -48 dB at the bottom, y 124.
    const juce::Rectangle<float> area (10.0f, 10.0f, 200.0f, 114.0f);
    const auto palette = graphPaletteFor (*circuitSkin (0));
    const auto draw = [&] (float marker) {
        return kittest::render (220, 140, [&] (juce::Graphics& g) { drawLevelGraph (g, area, palette, nullptr, nullptr, nullptr, 2, 0, 0.0f, 0, true, marker, {}, graphTraces, false); });
    };

    const auto none = juce::Colours::transparentBlack;
    for (float m : { std::numeric_limits<float>::quiet_NaN(), 1.0f, -49.0f, std::numeric_limits<float>::infinity() })
        EXPECT_EQ (kittest::countDiffering (draw (m), none), 0) << m;

    const auto bottom = kittest::changedBounds (draw (-48.0f), none);
    EXPECT_EQ (bottom.getY(), 124);
    EXPECT_EQ (bottom.getHeight(), 1);

    const auto top = kittest::changedBounds (draw (0.0f), none);
    EXPECT_EQ (top.getY(), 24);
    EXPECT_EQ (top.getX(), 10);
}

TEST (LevelGraphMarker, TheCallersColourStaysAsItWas)
{
    // The marker and the labels set colours of their own; what the caller draws next (an image
    // takes the colour's alpha) must not take theirs.
    const juce::Rectangle<float> area (10.0f, 10.0f, 200.0f, 114.0f);
    const auto palette = graphPaletteFor (*circuitSkin (0));
    for (const int layers : { (int) graphTraces, (int) graphLabels, graphGrid | graphTraces | graphLabels })
        for (const bool largeScale : { true, false })
        {
            const auto image = kittest::render (220, 140, [&] (juce::Graphics& g) {
                g.setColour (juce::Colours::red);
                drawLevelGraph (g, area, palette, nullptr, nullptr, nullptr, 2, 0, -3.0f, 4, largeScale, -12.0f, {}, layers, true);
                g.fillRect (0, 130, 10, 10);
            });
            EXPECT_EQ (image.getPixelAt (5, 135), juce::Colours::red) << layers << " " << largeScale;
        }
}

TEST_F (HistoryFixture, PanelDrawsTheThresholdLineOnlyWhenFinite)
{
    const auto plain = paint();
    panel.thresholdLevel = 1.0f;
    EXPECT_TRUE (kittest::sameImage (paint(), plain));
    panel.thresholdLevel = -24.0f;
    EXPECT_FALSE (kittest::sameImage (paint(), plain));
}

TEST_F (HistoryFixture, LightInkFillsTheInputAreaWhite)
{
    // Input at -20 dB: the area under the trace is filled, white on style 2, ink elsewhere.
    const auto probe = [&] (int circuit) {
        panel.skin = circuitSkin (circuit);
        fillRing ({ 0.0f, 0.0f, 0.0f });
        const auto quiet = paint();
        fillRing ({ 0.1f, 0.0f, 0.0f });
        const auto loud = paint();
        // Below the -20 dB trace (at 45 + 14 + 125 * 20 / 48 = 111), above the plot's bottom.
        const int x = 200, y = 150;
        return kittest::brightness (loud.getPixelAt (x, y)) - kittest::brightness (quiet.getPixelAt (x, y));
    };
    ASSERT_EQ (circuitSkin (2)->style, 2);
    EXPECT_GT (probe (2), 10.0f);
    EXPECT_LT (probe (3), -3.0f);
}

TEST_F (HistoryFixture, OneColumnPerPhysicalPixel)
{
    juce::Image image (juce::Image::ARGB, 2 * panel.getWidth(), 2 * panel.getHeight(), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        panel.paint (g);
    }
    EXPECT_EQ (panel.inputColumns().size(), 1200u);

    // A panel too small for a face still paints, with two columns.
    panel.setSize (20, 10);
    paint();
    EXPECT_EQ (panel.inputColumns().size(), 2u);
    EXPECT_TRUE (panel.pauseArea.isEmpty());
}

TEST_F (HistoryFixture, EachTickRepaintsTheGraphAloneAndNothingUnderACover)
{
    // The housing, bezel and the face's top band with the caption plate never move.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no display";
    juce::Component window;
    window.setSize (700, 300);
    window.addAndMakeVisible (panel);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (panel.isShowing());
    EXPECT_TRUE (panel.isOpaque());
    EXPECT_TRUE (panel.isTimerRunning());

    juce::RectangleList<int> asked;
    panel.setCachedComponentImage (new metertest::RepaintRecorder (asked, panel));
    asked.clear();
    panel.timerCallback();
    const auto graph = panel.graphArea().getSmallestIntegerContainer();
    EXPECT_EQ (asked.getBounds(), graph);
    EXPECT_EQ (graph, juce::Rectangle<int> (16, 45, 600, 139));

    // Every pixel a new ring changes lies in that area.
    const auto before = paint();
    fillRing ({ 0.5f, 0.25f, 6.0f });
    EXPECT_TRUE (metertest::differencesWithin (before, paint(), graph));

    // A tick that finds what the last one drew from (no block played since) asks for nothing;
    // a new record, a threshold or a span on its way there, or another skin, each ask again.
    struct Change
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Change> changes {
        { "a record written", [&] { processor.historyWriteIndex = 17; } },
        { "the threshold", [&] { panel.thresholdLevel = -20.0f; } },
        { "another skin", [&] { panel.skin = circuitSkin (3); } },
        { "the span gliding", [&] { panel.spanTarget = 4.0f; } }, // last: it glides on
    };
    for (const auto& c : changes)
    {
        asked.clear();
        panel.timerCallback();
        EXPECT_TRUE (asked.isEmpty()) << "before " << c.what;
        c.change();
        panel.timerCallback();
        EXPECT_EQ (asked.getBounds(), graph) << c.what;
    }
    panel.span = panel.spanTarget = 8.0f;

    juce::Component cover;
    cover.setOpaque (true);
    cover.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (cover);
    asked.clear();
    processor.historyWriteIndex = 18; // there is something new to draw, but nothing to see
    panel.timerCallback();
    EXPECT_TRUE (asked.isEmpty());

    panel.setCachedComponentImage (nullptr);
    window.removeFromDesktop();
}

TEST_F (HistoryFixture, RepaintingTheGraphAloneShowsWhatAWholePaintShows)
{
    // Frame by frame the ring moves on and only the graph area is painted again, over the last
    // picture, at scales 1 and 2: each frame equals the panel painted whole.
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto render = [&] (juce::Image* onto, juce::Rectangle<int> clip) {
            juce::Image image = onto != nullptr ? *onto : juce::Image (juce::Image::ARGB, juce::roundToInt (632 * scale), juce::roundToInt (200 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (! clip.isEmpty())
                g.reduceClipRegion (clip);
            panel.paint (g);
            return image;
        };
        panel.thresholdLevel = -18.0f;
        auto canvas = render (nullptr, {});
        juce::Random random (3);
        for (int frame = 0; frame < 12; ++frame)
        {
            for (int i = 0; i < 16; ++i)
            {
                const int w = (processor.historyWriteIndex.load() + 1) % (int) processor.levelHistory.size();
                setRecord (w, { random.nextFloat(), 0.5f * random.nextFloat(), 12.0f * random.nextFloat() });
                processor.historyWriteIndex = w;
            }
            canvas = render (&canvas, panel.graphArea().getSmallestIntegerContainer());
            ASSERT_TRUE (kittest::sameImage (canvas, render (nullptr, {}))) << scale << " frame " << frame;
        }
    }
}
