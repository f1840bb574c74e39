/*
 * Draws small step-control parts (an inset window, an arrow, a toggle face) into off-screen images
 * and checks the pixels and the returned geometry. Each case renders afresh, so no state passes
 * between tests. Exact colours are compared where a fill is flat; elsewhere two renders or two
 * halves of one image are compared.
 */
#include "skin/StepParts.h"

#include "ImageProbes.h"

#include <gtest/gtest.h>

namespace
{
juce::Rectangle<float> inset (juce::Rectangle<float> area)
{
    // Filled from inside the paint callback, so it holds the result only once render has run the
    // callback.
    juce::Rectangle<float> inner;
    kittest::render (80, 40, [&] (juce::Graphics& g) { inner = brovane::drawInsetWindow (g, area); });
    return inner;
}
} // namespace

TEST (InsetWindow, ReturnsTheInnerAreaAboveTheLip)
{
    struct Case
    {
        juce::Rectangle<float> area, inner;
    };
    // Each side loses 1.5 px and the lip takes one more row: 40 by 20 leaves 37 by 20 - 3 - 1 =
    // 16. In the second case the width rounds on its own, 40.4 to 40; rounding the right edge 50.7
    // to 51 would leave 38. Sizes too small for the border stop at 0.
    const Case cases[] = {
        { { 10.0f, 4.0f, 40.0f, 20.0f }, { 11.5f, 5.5f, 37.0f, 16.0f } },
        { { 10.3f, 3.7f, 40.4f, 20.2f }, { 11.5f, 5.5f, 37.0f, 16.0f } }, // snapped first
        { { 0.0f, 0.0f, 2.0f, 1.0f }, { 1.5f, 1.5f, 0.0f, 0.0f } },       // height 1: inner height 0
        { { 5.0f, 5.0f, 30.0f, 0.0f }, { 6.5f, 6.5f, 27.0f, 0.0f } },     // no height, no lip
    };
    for (const auto& c : cases)
        EXPECT_EQ (inset (c.area), c.inner) << c.area.toString();
}

TEST (InsetWindow, DrawsFrameAndLip)
{
    const auto image = kittest::render (60, 30, [] (juce::Graphics& g) { brovane::drawInsetWindow (g, { 10.0f, 4.0f, 40.0f, 20.0f }); });
    EXPECT_EQ (image.getPixelAt (30, 12), juce::Colour (0xff0a0a0b));
    // The lip row under the frame is faint white, inset 3 px at both ends.
    EXPECT_EQ (image.getPixelAt (30, 23).getAlpha(), juce::Colours::white.withAlpha (0.06f).getAlpha());
    // x = 11 is inside the window's 10 to 50 span but left of the lip, which starts at 13.
    EXPECT_EQ (image.getPixelAt (11, 23), juce::Colours::transparentBlack);
}

TEST (StepArrow, PointsTheWayItIsAsked)
{
    auto arrow = [] (bool left) {
        return kittest::render (40, 30, [left] (juce::Graphics& g) { brovane::drawStepArrow (g, { 0.0f, 0.0f, 40.0f, 30.0f }, left, juce::Colour (0xffff0000)); });
    };
    auto redIn = [] (const juce::Image& im, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                n += im.getPixelAt (x, y).getRed() > 200 ? 1 : 0;
        return n;
    };
    const auto left = arrow (true);
    const auto right = arrow (false);
    // Inner centre is x = 20; the wide base lies on the side opposite the point.
    EXPECT_GT (redIn (left, 20, 40), redIn (left, 0, 20));
    EXPECT_GT (redIn (right, 0, 20), redIn (right, 20, 40));
}

TEST (ToggleFace, OnIsDarkerAndTopShadowOnlyActsWhenOff)
{
    auto face = [] (bool on, float shadow) {
        return kittest::render (40, 24, [=] (juce::Graphics& g) { brovane::drawToggleFace (g, { 0.0f, 0.0f, 40.0f, 24.0f }, on, true, true, shadow); });
    };
    EXPECT_EQ (face (false, 0.0f).getPixelAt (20, 12), juce::Colour (0xff242427));
    EXPECT_LT (kittest::brightness (face (true, 0.0f).getPixelAt (20, 3)), kittest::brightness (face (false, 0.0f).getPixelAt (20, 3)));
    EXPECT_FALSE (kittest::sameImage (face (false, 0.8f), face (false, 0.0f)));
    // When on, the shadow strength must change no pixel.
    EXPECT_TRUE (kittest::sameImage (face (true, 0.8f), face (true, 0.0f)));

    // Square corners unless asked: the corner pixel is covered only without rounding.
    const auto square = kittest::render (40, 24, [] (juce::Graphics& g) { brovane::drawToggleFace (g, { 0.0f, 0.0f, 40.0f, 24.0f }, false, false, false, 0.0f); });
    // Full coverage is tested at the bottom right pixel, the last one of the 40 by 24 face.
    EXPECT_GE (square.getPixelAt (39, 23).getAlpha(), 250);
    EXPECT_LT (face (false, 0.0f).getPixelAt (39, 23).getAlpha(), 200);
}
