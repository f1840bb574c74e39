/*
 * Draws parts of a popup menu into offscreen images and checks sizes, colours and positions
 * against exact numbers. Each test builds its own brovane::SystemMenuLookAndFeel, so no state
 * passes between them. The item tests draw through menuItem, whose fixed 200 x 26 row gives their
 * pixel coordinates a meaning; transparent black in the result stands for a pixel nothing was
 * drawn on.
 */
#include "skin/SystemMenuLookAndFeel.h"

#include "ImageProbes.h"

#include <gtest/gtest.h>

namespace
{
// The image is exactly the item's area, so image coordinates are item coordinates. The two null
// pointers mean no icon and no text colour of the item's own.
juce::Image menuItem (brovane::SystemMenuLookAndFeel& laf, bool separator, bool active, bool highlighted,
                      bool ticked = false, bool submenu = false, const juce::String& shortcut = {})
{
    return kittest::render (200, 26, [&] (juce::Graphics& g) { laf.drawPopupMenuItem (g, { 0, 0, 200, 26 }, separator, active, highlighted, ticked, submenu,
                                                                                      "Show info boxes", shortcut, nullptr, nullptr); });
}
} // namespace

TEST (SystemMenuLookAndFeel, IdealSizesTruncateTheTextWidth)
{
    brovane::SystemMenuLookAndFeel laf;
    const juce::PopupMenu::Options options;
    int w = 0, h = 0;

    laf.getIdealPopupMenuItemSizeWithOptions ("anything", true, 30, w, h, options);
    EXPECT_EQ (w, 60);
    EXPECT_EQ (h, 11);

    // The standard height of 30 passed in must not win: a text row stays 26 high, the height
    // menuItem draws.
    for (const auto* text : { "Check for updates", "i", "Open the manual...", "" })
    {
        laf.getIdealPopupMenuItemSizeWithOptions (text, false, 30, w, h, options);
        const auto exact = laf.getPopupMenuFont().getStringWidthFloat (text);
        EXPECT_EQ (h, 26);
        // The fraction is dropped before the margin is added: a text 80.7 wide gives 80 + 56 =
        // 136, where rounding would give 137.
        EXPECT_EQ (w, (int) std::floor (exact) + 56) << text << " " << exact;
    }

    EXPECT_EQ (laf.getPopupMenuBorderSizeWithOptions (options), 3);
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 12.5f);
    EXPECT_FALSE (laf.getPopupMenuFont().isBold());
}

TEST (SystemMenuLookAndFeel, HighlightOnlyForActiveItems)
{
    brovane::SystemMenuLookAndFeel laf;
    const auto lit = menuItem (laf, false, true, true);
    // Opposite corners carry the full colour, so the fill is square-cornered and spans x 2 to 197
    // and y 1 to 24. The three probes after them lie one pixel outside its left, right and top
    // edges.
    EXPECT_EQ (lit.getPixelAt (2, 1), juce::Colour (0xffe3e3e3));
    EXPECT_EQ (lit.getPixelAt (197, 24), juce::Colour (0xffe3e3e3));
    EXPECT_EQ (lit.getPixelAt (1, 1), juce::Colours::transparentBlack);
    EXPECT_EQ (lit.getPixelAt (198, 1), juce::Colours::transparentBlack);
    EXPECT_EQ (lit.getPixelAt (2, 0), juce::Colours::transparentBlack);

    // Inactive: no fill, grey text.
    const auto inactive = menuItem (laf, false, false, true);
    EXPECT_EQ (inactive.getPixelAt (2, 1), juce::Colours::transparentBlack);
    // Antialiased glyph edges blend the colour, so the scan looks for at least one fully covered
    // pixel with the exact grey.
    bool grey = false;
    for (int y = 0; y < 26; ++y)
        for (int x = 32; x < 188; ++x)
            grey = grey || inactive.getPixelAt (x, y) == juce::Colour (0xff9a9a9c);
    EXPECT_TRUE (grey);
}

TEST (SystemMenuLookAndFeel, TickArrowAndTextPlacement)
{
    brovane::SystemMenuLookAndFeel laf;
    const auto plainItem = menuItem (laf, false, true, false);
    const auto full = menuItem (laf, false, true, false, true, true);

    // getRight() is exclusive: a bound of 188 makes column 187 the last that text may touch.
    const auto text = kittest::changedBounds (plainItem, juce::Colours::transparentBlack);
    EXPECT_GE (text.getX(), 32);
    EXPECT_LE (text.getRight(), 188);

    // Tick at the left between x 12 and 21, arrow ending 12.5 px from the right edge.
    EXPECT_GT (kittest::countDiffering (full, juce::Colours::transparentBlack, { 10, 0, 13, 26 }), 0);
    // The plain item leaves the left 30 columns empty, so the ink found there in the other image
    // comes from the tick.
    EXPECT_EQ (kittest::countDiffering (plainItem, juce::Colours::transparentBlack, { 0, 0, 30, 26 }), 0);
    EXPECT_GT (kittest::countDiffering (full, juce::Colours::transparentBlack, { 182, 0, 8, 26 }), 0);
    EXPECT_EQ (kittest::countDiffering (full, juce::Colours::transparentBlack, { 190, 0, 10, 26 }), 0);
}

TEST (SystemMenuLookAndFeel, SeparatorIsOneInsetLine)
{
    brovane::SystemMenuLookAndFeel laf;
    // Every flag is set and both texts are given, to show that being a separator overrides them
    // all.
    const auto image = kittest::render (100, 11, [&] (juce::Graphics& g) { laf.drawPopupMenuItem (g, { 0, 0, 100, 11 }, true, true, true, true, true, "ignored", "Ctrl+X", nullptr, nullptr); });
    EXPECT_EQ (kittest::changedBounds (image, juce::Colours::transparentBlack), juce::Rectangle<int> (2, 5, 96, 1));
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), juce::Colours::black.withAlpha (0.12f).getAlpha());
}

TEST (SystemMenuLookAndFeel, BackgroundAndColours)
{
    brovane::SystemMenuLookAndFeel laf;
    const auto image = kittest::render (50, 40, [&] (juce::Graphics& g) { laf.drawPopupMenuBackgroundWithOptions (g, 50, 40, juce::PopupMenu::Options()); });
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xffc8c8c8));
    EXPECT_EQ (image.getPixelAt (49, 39), juce::Colour (0xffc8c8c8));
    EXPECT_EQ (image.getPixelAt (25, 20), juce::Colour (0xfff9f9f9));

    // The colour id is fully transparent although the panel above is painted opaque, so the
    // panel's look does not come from this id.
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (laf.findColour (juce::PopupMenu::textColourId), juce::Colour (0xff1d1d1f));
    EXPECT_EQ (laf.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffffffff));
}
