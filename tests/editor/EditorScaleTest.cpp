// The editor's opening scale on any display, its size limits at the fixed aspect ratio, and
// what a change of width does to the scale and the deferred plate repaint.
#include "editor/EditorScale.h"

#include <gtest/gtest.h>

using namespace brovane::editorlayout;

namespace
{
DisplayAreaFunction area (int w, int h)
{
    // The size is captured by value because the returned function runs after this call has ended.
    return [w, h] { return std::optional<juce::Rectangle<int>> (juce::Rectangle<int> (0, 0, w, h)); };
}

// An empty optional stands for a machine that reports no display, which differs from a display of
// zero size.
const DisplayAreaFunction noDisplay = [] { return std::optional<juce::Rectangle<int>>(); };
} // namespace

TEST (EditorScale, InitialScaleFromTheStoredValueOrTheMainDisplay)
{
    struct Case
    {
        float stored;
        DisplayAreaFunction display;
        float scale;
        int width, height;
    };
    // The unstored rows leave 40 px of the area's width and 130 px of its height free, then take
    // the smaller ratio to 1120 x 782. For 1280 x 680 that is 1240 / 1120 = 1.107 against 550 /
    // 782 = 0.703, so 0.703 wins. Stored values skip the display and are only held within 0.5 to
    // 2.
    const Case cases[] = {
        { 3.0f, area (1920, 1040), 2.0f, 2240, 1564 },
        { 0.3f, area (1920, 1040), 0.5f, 560, 391 },
        { 1.25f, noDisplay, 1.25f, 1400, 978 },
        { 0.0f, area (1920, 1040), 1.0f, 1120, 782 },          // 1.679 and 1.164: never above 1
        { 0.0f, area (1280, 680), 550.0f / 782.0f, 788, 550 }, // 1.107 and 0.703
        { 0.0f, area (1280, 720), 590.0f / 782.0f, 845, 590 }, // 0.7545
        { 0.05f, area (640, 400), 0.5f, 560, 391 },            // 0.05 counts as not stored; never below 0.5
        { 0.0f, noDisplay, 1.0f, 1120, 782 },
    };
    for (const auto& c : cases)
    {
        const float s = initialEditorScale (c.stored, c.display);
        EXPECT_NEAR (s, c.scale, 1e-6f) << "stored " << c.stored;
        const auto size = editorSizeForScale (s);
        EXPECT_EQ (size.x, c.width) << "stored " << c.stored;
        EXPECT_EQ (size.y, c.height) << "stored " << c.stored;
    }
    EXPECT_NEAR (initialEditorScale (0.0f, area (1280, 680)), 0.703f, 0.0005f);
}

TEST (EditorScale, ADamagedScaleOpensAtDesignSize)
{
    // None of these may be clamped to the lower limit: 0.05 would then give 560 x 391 instead of
    // the design size.
    for (const float s : { 0.05f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        const auto size = editorSizeForScale (s);
        EXPECT_EQ (size, juce::Point<int> (1120, 782)) << s;
    }
}

TEST (EditorScale, ConstrainerKeepsTheAspectRatioWithinTheLimits)
{
    juce::ComponentBoundsConstrainer constrainer;
    configureConstrainer (constrainer);

    struct Case
    {
        int requestedWidth, width, height;
    };
    for (const auto& c : { Case { 560, 560, 391 }, Case { 2240, 2240, 1564 }, Case { 1120, 1120, 782 }, Case { 300, 560, 391 }, Case { 4000, 2240, 1564 } })
    {
        juce::Rectangle<int> bounds (0, 0, c.requestedWidth, 600);
        // Only the right edge is marked as dragged, so the height must follow from the width and
        // the requested 600 is dropped. A width of 300 is first raised to 560, which gives 391.
        constrainer.checkBounds (bounds, { 0, 0, 1120, 782 }, {}, false, false, false, true);
        EXPECT_EQ (bounds.getWidth(), c.width) << c.requestedWidth;
        EXPECT_EQ (bounds.getHeight(), c.height) << c.requestedWidth;
        // The limited width must also yield the matching scale, for example 2240 / 1120 = 2.
        EXPECT_FLOAT_EQ (resizeOutcome (bounds.getWidth(), 1120, 1.0f, 0, 0).scale, (float) c.width / 1120.0f);
    }
}

TEST (EditorScale, AWidthChangePublishesTheScaleAndDefersTheRepaint)
{
    const auto first = resizeOutcome (845, 0, 1.0f, 0, 5000);
    EXPECT_FLOAT_EQ (first.scale, 845.0f / 1120.0f);
    EXPECT_TRUE (first.publishScale);
    EXPECT_EQ (first.pendingRepaintAt, 0u); // the first layout is no resize
    EXPECT_EQ (first.lastWidth, 845);

    // The width differs from the last one, so the repaint falls due 150 after the current time of
    // 6000.
    const auto drag = resizeOutcome (560, 845, first.scale, 0, 6000);
    EXPECT_FLOAT_EQ (drag.scale, 0.5f);
    EXPECT_EQ (drag.pendingRepaintAt, 6150u);

    // An unchanged width must not push back a repaint that is still pending at 6100.
    const auto same = resizeOutcome (560, 560, 0.5f, 6150, 6100);
    EXPECT_EQ (same.pendingRepaintAt, 6150u);

    const auto none = resizeOutcome (0, 560, 0.5f, 6150, 6200); // narrower than a unit: scale kept
    EXPECT_FLOAT_EQ (none.scale, 0.5f);
    EXPECT_FALSE (none.publishScale);
}
