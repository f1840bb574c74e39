// The info box card: its size at a scale, where it goes beside a control, and what it paints.
#include "controls/HelpCard.h"

#include <gtest/gtest.h>

// Checks the layout figures at scales 1 and 2. The card is larger than the visible box, because
// its bounds include a margin on every side for the shadow.
TEST (HelpCard, SizeFollowsTheScale)
{
    HelpCard card;
    EXPECT_FALSE (card.isVisible());
    // Both start as true so that the false values can only come from the call, which writes
    // through its reference arguments.
    bool clicks = true, childClicks = true;
    card.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_TRUE (card.isAlwaysOnTop());

    card.layoutHelpCard ("RATIO", "How much the signal above the threshold is reduced.", 1.0f);
    EXPECT_EQ (card.getWidth(), 300);
    EXPECT_EQ (card.getMargin(), 14);
    EXPECT_FLOAT_EQ (card.getInset(), 11.0f);
    const float textHeight = card.getTextLayout().getHeight();
    EXPECT_GT (textHeight, 20.0f);
    // Margins of 2 x 14, insets of 2 x 11, the text and 2 px more. The text height is read back
    // because it depends on the font; at 60 px the card would be 28 + 84 = 112 high.
    EXPECT_EQ (card.getHeight(), 28 + juce::roundToInt (22.0f + textHeight + 2.0f));

    card.layoutHelpCard ("RATIO", "How much the signal above the threshold is reduced.", 2.0f);
    // Two margins of 28 and a box of 544, twice the 272 used at scale 1.
    EXPECT_EQ (card.getWidth(), 2 * 28 + 544);
    EXPECT_EQ (card.getMargin(), 28);
    EXPECT_FLOAT_EQ (card.getInset(), 22.0f);
    EXPECT_EQ (card.getTitle(), "RATIO");

    // A longer paragraph wraps into more lines at the same width.
    card.layoutHelpCard ("RATIO", juce::String ("word ").repeatedString ("word ", 80), 1.0f);
    EXPECT_EQ (card.getWidth(), 300);
    EXPECT_GT (card.getTextLayout().getNumLines(), 5);
}

TEST (HelpCard, PlacementBesideTheControl)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> area;
        int parentWidth, parentHeight;
        // Top left corner of the box itself, without the card's margin.
        juce::Point<int> expected;
    };
    // Box 272 x 100, gap 8.
    const Case cases[] = {
        { "right of the control", { 100, 100, 50, 50 }, 1120, 782, { 158, 100 } },
        { "left at the right edge", { 1000, 100, 50, 50 }, 1120, 782, { 720, 100 } },
        { "just fits on the right", { 828, 0, 0, 50 }, 1112, 782, { 836, 4 } },
        { "centred below when neither side fits", { 100, 100, 200, 50 }, 400, 782, { 64, 158 } },
        { "centred below, kept 4 px inside the right edge", { 150, 100, 240, 50 }, 400, 782, { 124, 158 } },
        { "centred below, wider than the parent", { 10, 10, 100, 20 }, 200, 782, { 4, 38 } },
        { "never above the top edge", { 500, -40, 50, 20 }, 1120, 782, { 558, 4 } },
        { "4 px inside the bottom edge", { 500, 750, 50, 20 }, 1120, 782, { 558, 678 } },
        { "taller than the parent: the top edge wins", { 500, 30, 50, 20 }, 1120, 50, { 558, 4 } },
    };
    // The right side is tried first, then the left, then below. For the control at x 1000, the
    // right would end at 1058 + 272 = 1330, past 1120, so the box goes to 1000 - 8 - 272 = 720.
    // The result stays 4 px inside the parent: centred below at 134, it moves back to 400 - 4 -
    // 272 = 124.
    for (const auto& c : cases)
        EXPECT_EQ (helpCardBoxPosition (c.area, 272, 100, 8, c.parentWidth, c.parentHeight), c.expected) << c.what;
}

TEST (HelpCard, ShowBesideSetsTheBoundsAroundTheBox)
{
    HelpCard card;
    card.layoutHelpCard ("MIX", "Blends the compressed signal with the dry one.", 1.0f);
    // The layout comes first, since the placement depends on the size of the box.
    card.showBeside ({ 100, 100, 50, 50 }, 1120, 782);
    EXPECT_TRUE (card.isVisible());
    // The box lands at (158, 100) and the card starts one margin further up and left, at (144,
    // 86).
    EXPECT_EQ (card.getPosition(), juce::Point<int> (158 - 14, 100 - 14));
    EXPECT_EQ (card.getWidth(), 300);

    // At scale 2 the gap is 16 and the margin 28.
    card.layoutHelpCard ("MIX", "Blends the compressed signal with the dry one.", 2.0f);
    card.showBeside ({ 100, 100, 50, 50 }, 2240, 1564);
    // The control's area is not scaled, only the gap: 100 + 50 + 16 = 166.
    EXPECT_EQ (card.getPosition(), juce::Point<int> (166 - 28, 100 - 28));
}

TEST (HelpCard, PaintsTheBoxOverItsShadow)
{
    HelpCard card;
    card.layoutHelpCard ("MIX", "Blends the compressed signal with the dry one.", 1.0f);
    // Cleared to transparent, so the alpha values read below come from the card's painting alone.
    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    {
        juce::Graphics g (image);
        card.paint (g);
    }
    // Inside the box, away from the text: the card's near-white fill.
    const auto fill = image.getPixelAt (card.getWidth() - 20, card.getHeight() - 18);
    // The box ends 14 px before the image's edges, which puts this pixel 6 px inside its right
    // edge and 4 px inside its bottom.
    EXPECT_GT (fill.getAlpha(), 200);
    EXPECT_GT (fill.getRed(), 220);
    // Below the box, within the margin: the shadow, dark and partly transparent.
    const auto shadow = image.getPixelAt (card.getWidth() / 2, card.getHeight() - 10);
    // This pixel lies 4 px below the box. The lower limit proves a shadow is there, the upper one
    // that it is not solid.
    EXPECT_GT (shadow.getAlpha(), 10);
    EXPECT_LT (shadow.getAlpha(), 200);
    EXPECT_LT (shadow.getRed(), 60);
    // The outermost corner stays clear.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 10);
    // The title's ink is dark.
    bool darkInk = false;
    // The text starts at margin plus inset, 14 + 11 = 25, in both directions. One dark pixel is
    // enough, as the exact glyph shapes depend on the font.
    for (int x = 25; x < 60 && ! darkInk; ++x)
        for (int y = 25; y < 40 && ! darkInk; ++y)
            darkInk = image.getPixelAt (x, y).getBrightness() < 0.3f;
    EXPECT_TRUE (darkInk);
}
