// The meters' cached drawing: a layer drawn through its piece under the clip, or within its
// visible parts, gives the pixels of the whole layer drawn as it is; an opaque layer goes into
// an RGB image only where that changes nothing; and what counts as hidden under a component above.
#include "controls/PaintCaching.h"

#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace brovane;

namespace
{
// A drawing with hard and soft edges, gradients and text, covering every pixel when opaque.
void drawSample (juce::Graphics& g, int w, int h, bool opaque)
{
    if (opaque)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xffc08040), (float) w, (float) h, true));
        g.fillRect (0, 0, w, h);
    }
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.fillEllipse (juce::Rectangle<float> (10.3f, 7.6f, (float) w * 0.5f, (float) h * 0.6f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawLine (3.2f, (float) h - 4.0f, (float) w - 5.5f, 6.1f, 2.3f);
    g.setFont (13.0f);
    g.drawText ("-24 dB", juce::Rectangle<float> (20.0f, (float) h * 0.5f, 80.0f, 16.0f), juce::Justification::centred);
}

// Paints the layer over a background through the context's scale, within a clip, at an opacity,
// with the drawing's origin at offset (logical pixels; at most scales not on a whole pixel).
juce::Image blit (int w, int h, float scale, juce::Rectangle<int> clip, float opacity, const std::function<void (juce::Graphics&)>& draw,
                  int offset = 0)
{
    return kittest::render (juce::roundToInt ((float) (w + offset) * scale), juce::roundToInt ((float) (h + offset) * scale), [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (offset, offset);
        g.setColour (juce::Colours::darkseagreen);
        g.fillRect (0, 0, w, h);
        g.reduceClipRegion (clip);
        g.setOpacity (opacity);
        draw (g);
    });
}
} // namespace

TEST (PaintCaching, ALayerDrawnThroughItsPieceEqualsTheWholeLayer)
{
    constexpr int w = 160, h = 90;
    for (const float scale : { 1.0f, 2.0f, 1.5f, 0.754f })
        for (const bool opaque : { true, false })
        {
            const auto layer = renderLayer (
                w, h, scale, [&] (juce::Graphics& g) { drawSample (g, w, h, opaque); }, opaque);
            for (const auto clip : { juce::Rectangle<int> (0, 0, w, h), juce::Rectangle<int> (37, 11, 2, 70), juce::Rectangle<int> (147, 0, 13, h),
                                     juce::Rectangle<int> (5, 40, 60, 9) })
                for (const float opacity : { 1.0f, 0.3f })
                    for (const int offset : { 0, 37 })
                    {
                        const auto whole = blit (
                            w, h, scale, clip, opacity, [&] (juce::Graphics& g) {
                                g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));
                            },
                            offset);
                        const auto piece = blit (
                            w, h, scale, clip, opacity, [&] (juce::Graphics& g) { drawLayer (g, layer, scale); }, offset);
                        EXPECT_TRUE (kittest::sameImage (piece, whole)) << scale << " " << opaque << " " << clip.toString() << " " << opacity << " " << offset;
                    }
        }
}

TEST (PaintCaching, OpaqueLayersAreRgbOnlyWhereThatChangesNothing)
{
    constexpr int w = 161, h = 90;
    const auto draw = [&] (juce::Graphics& g) { drawSample (g, w, h, true); };
    for (const float scale : { 1.0f, 2.0f, 1.5f, 0.754f })
    {
        const auto opaque = renderLayer (w, h, scale, draw, true);
        const auto argb = renderLayer (w, h, scale, draw, false);
        const bool whole = scale == 1.0f || scale == 2.0f; // 161 * 1.5 and 161 * 0.754 are not whole
        EXPECT_EQ (opaque.getFormat(), whole ? juce::Image::RGB : juce::Image::ARGB) << scale;
        EXPECT_EQ (argb.getFormat(), juce::Image::ARGB);
        const juce::Rectangle<int> all (0, 0, w, h);
        EXPECT_TRUE (kittest::sameImage (blit (w, h, scale, all, 1.0f, [&] (juce::Graphics& g) { drawLayer (g, opaque, scale); }),
                                         blit (w, h, scale, all, 1.0f, [&] (juce::Graphics& g) { drawLayer (g, argb, scale); })))
            << scale;
    }
}

TEST (PaintCaching, ALayerDrawnWithinItsVisiblePartsEqualsTheWholeLayer)
{
    constexpr int w = 300, h = 120;
    for (const float scale : { 1.0f, 2.0f })
    {
        // Thin bands at the edges and a rotated soft band, like the meters' glass.
        const auto layer = renderLayer (w, h, scale, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.fillRect (0, 0, w, 4);
            g.fillRect (0, 0, 3, h);
            g.fillRect (w - 3, 0, 3, h);
            g.addTransform (juce::AffineTransform::rotation (0.42f, 60.0f, 40.0f));
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.fillRect (juce::Rectangle<float> (20.0f, -50.0f, 90.0f, 200.0f));
        });
        const auto parts = visibleParts (layer, scale);
        EXPECT_LT (parts.getBounds().getWidth() * parts.getBounds().getHeight(), w * h + 1);
        int area = 0;
        for (const auto& r : parts)
            area += r.getWidth() * r.getHeight();
        EXPECT_LT (area, w * h * 3 / 4) << scale; // the empty middle is left out
        for (const auto clip : { juce::Rectangle<int> (0, 0, w, h), juce::Rectangle<int> (50, 30, 120, 60) })
            EXPECT_TRUE (kittest::sameImage (blit (w, h, scale, clip, 1.0f, [&] (juce::Graphics& g) { drawLayer (g, layer, scale, parts); }),
                                             blit (w, h, scale, clip, 1.0f, [&] (juce::Graphics& g) { drawLayer (g, layer, scale); })))
                << scale << " " << clip.toString();
    }
    EXPECT_TRUE (visibleParts (renderLayer (40, 40, 1.0f, [] (juce::Graphics&) {}), 1.0f).isEmpty());
}

TEST (PaintCaching, HiddenOnlyUnderAnOpaqueComponentAboveInTheHierarchy)
{
    // top holds panel (holding meter) and, above panel, cover; a transformed middle level too.
    juce::Component top, panel, middle, meter, cover, below;
    top.setSize (400, 300);
    panel.setBounds (0, 0, 400, 300);
    middle.setBounds (10, 10, 380, 280);
    middle.setTransform (juce::AffineTransform::scale (0.5f));
    meter.setBounds (20, 20, 200, 100);
    below.setBounds (0, 0, 400, 300);
    top.addAndMakeVisible (below);
    top.addAndMakeVisible (panel);
    panel.addAndMakeVisible (middle);
    middle.addAndMakeVisible (meter);
    const juce::Rectangle<int> area (10, 10, 50, 30);

    EXPECT_FALSE (isHiddenFromAbove (meter, area));
    below.setOpaque (true); // drawn before the meter: hides nothing
    EXPECT_FALSE (isHiddenFromAbove (meter, area));

    // In top's coordinates the area lies at 10 + (20 + 10) * 0.5 = 25 .. 50, 25 .. 40.
    cover.setBounds (20, 20, 40, 30);
    cover.setOpaque (true);
    top.addAndMakeVisible (cover);
    EXPECT_TRUE (isHiddenFromAbove (meter, area));
    EXPECT_FALSE (isHiddenFromAbove (meter, area.translated (40, 0))); // only partly under it
    cover.setAlpha (0.5f);
    EXPECT_FALSE (isHiddenFromAbove (meter, area));
    cover.setAlpha (1.0f);
    cover.setVisible (false);
    EXPECT_FALSE (isHiddenFromAbove (meter, area));
    EXPECT_FALSE (isHiddenFromAbove (meter, {}));
}

TEST (PaintCaching, ShowingOnScreenFollowsVisibilityAtOnceAndTheWindowsMinimisedState)
{
    juce::Component top, middle, meter;
    top.addAndMakeVisible (middle);
    middle.addAndMakeVisible (meter);
    top.setBounds (0, 0, 200, 100);
    middle.setBounds (0, 0, 200, 100);
    meter.setBounds (10, 10, 50, 50);

    ShowingOnScreen showing;
    EXPECT_FALSE (showing (meter)); // on no window
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the test display for a window";

    top.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    top.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (showing (meter));
    EXPECT_EQ (showing (meter), meter.isShowing());

    // A parent hidden counts at once, whatever was asked of the window a moment ago.
    middle.setVisible (false);
    EXPECT_FALSE (showing (meter));
    middle.setVisible (true);
    EXPECT_TRUE (showing (meter));

    // Minimised: asked anew every time, it says what the framework says once the window manager
    // has done it.
    ShowingOnScreen everyTime (0);
    const auto settle = [&] (bool minimised) {
        top.getPeer()->setMinimised (minimised);
        for (int i = 0; i < 40 && top.getPeer()->isMinimised() != minimised; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return top.getPeer()->isMinimised() == minimised;
    };
    if (settle (true))
    {
        EXPECT_FALSE (everyTime (meter));
        EXPECT_FALSE (meter.isShowing());
    }
    if (settle (false))
    {
        EXPECT_TRUE (everyTime (meter));
    }
    top.removeFromDesktop();
}
