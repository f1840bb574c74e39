// The chain bar's geometry: chips and buttons for a chain, centring and scrolling, dragging.
#include "editor/ChainBarModel.h"

#include <gtest/gtest.h>

namespace chain = brovane::chain;

namespace
{
std::array<int, 10> codes (std::initializer_list<int> first = {})
{
    std::array<int, 10> c {};
    int i = 0;
    for (int v : first)
        c[(size_t) i++] = v;
    return c;
}
} // namespace

TEST (ChainBarModel, ChipCaptions)
{
    EXPECT_EQ (chain::chipCaption (2, 6), "3 KV-670");
    EXPECT_EQ (chain::chipCaption (0, 0), "1 KV-D1");
    EXPECT_EQ (chain::chipCaption (9, 8 + 16), "10 KV-1B");
    EXPECT_EQ (chain::chipCaption (4, 4), "5 KV-76B");
}

TEST (ChainBarModel, LayoutOfChains)
{
    struct Case
    {
        int n;
        bool parallel;
        int contents, chainStart, contentWidth;
        bool add, remove, mixer;
    };
    const Case cases[] = {
        { 1, false, 198, 281, 744, true, false, false }, // one slot: no "-"
        { 2, false, 312, 224, 744, true, true, false },
        { 4, true, 534, 113, 744, true, true, true },
        { 7, false, 732, 14, 744, true, true, false },  // seven in series are centred
        { 8, false, 816, 8, 816, true, true, false },   // eight scroll
        { 7, true, 786, 8, 786, true, true, true },     // seven with a parallel section scroll
        { 10, false, 984, 8, 984, false, true, false }, // ten: no "+"
    };
    for (const auto& c : cases)
    {
        const auto layout = chain::layoutChainBar (c.n, c.parallel, false, 0, codes());
        EXPECT_EQ (layout.contentsWidth, c.contents) << c.n;
        EXPECT_EQ (layout.chainStart, c.chainStart) << c.n;
        EXPECT_EQ (layout.contentWidth, c.contentWidth) << c.n;
        EXPECT_EQ (layout.add.visible, c.add) << c.n;
        EXPECT_EQ (layout.remove.visible, c.remove) << c.n;
        EXPECT_EQ (layout.mixer.visible, c.mixer) << c.n;
        EXPECT_TRUE (layout.laneMode.visible);
        EXPECT_EQ (layout.laneModeText, c.parallel ? "PARALLEL" : "SERIES");
        EXPECT_EQ (layout.laneModeOn, c.parallel);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (layout.chips[(size_t) k].visible, k < c.n);

        const int b = c.chainStart + 84 * c.n;
        EXPECT_EQ (layout.add.bounds, juce::Rectangle<int> (b - 2, 0, 26, 26));
        EXPECT_EQ (layout.remove.bounds, juce::Rectangle<int> (b + 28, 0, 26, 26));
        EXPECT_EQ (layout.laneMode.bounds, juce::Rectangle<int> (b + 62, 0, 66, 26));
        EXPECT_EQ (layout.mixer.bounds, juce::Rectangle<int> (b + 132, 0, 50, 26));
    }
}

TEST (ChainBarModel, ChipsShowSelectionAndBypass)
{
    const auto layout = chain::layoutChainBar (3, false, false, 1, codes ({ 6, 5 + 16, 0 }));
    EXPECT_EQ (layout.chips[0].caption, "1 KV-670");
    EXPECT_EQ (layout.chips[1].caption, "2 KV-2A");
    EXPECT_FALSE (layout.chips[0].selected);
    EXPECT_TRUE (layout.chips[1].selected);
    EXPECT_FLOAT_EQ (layout.chips[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ (layout.chips[1].alpha, 0.35f);
    EXPECT_EQ (layout.chips[2].bounds, juce::Rectangle<int> (layout.chainStart + 168, 0, 70, 26));
}

TEST (ChainBarModel, ExpandHidesTheWholeBar)
{
    const auto layout = chain::layoutChainBar (4, true, true, 0, codes());
    EXPECT_FALSE (layout.viewportVisible);
    for (const auto& chip : layout.chips)
        EXPECT_FALSE (chip.visible);
    EXPECT_FALSE (layout.add.visible);
    EXPECT_FALSE (layout.remove.visible);
    EXPECT_FALSE (layout.laneMode.visible);
    EXPECT_FALSE (layout.mixer.visible);
}

TEST (ChainBarModel, ScrollKeepsTheSelectedChipInSight)
{
    // Ten series slots: chips at 8 + 84 k in a content of 984.
    EXPECT_EQ (chain::scrollToShowChip (0, 8 + 84 * 9), 764 + 70 - 736); // the last chip: 98
    EXPECT_EQ (chain::scrollToShowChip (98, 8), 0);                      // back to the first
    EXPECT_EQ (chain::scrollToShowChip (0, 8 + 84 * 7), 0);              // 666 + 8 fits in 744
    EXPECT_EQ (chain::scrollToShowChip (0, 8 + 84 * 8), 14);             // right edge 750 + 8 > 744
    EXPECT_EQ (chain::scrollToShowChip (98, 8 + 84 * 2), 98);            // 176 - 8 >= 98
    EXPECT_EQ (chain::scrollToShowChip (200, 8 + 84 * 2), 168);
}

TEST (ChainBarModel, DraggingTheFirstOfFourChipsToTheThird)
{
    const int start = chain::layoutChainBar (4, false, false, 0, codes()).chainStart;
    // Up to 4 px a press stays a click.
    EXPECT_FALSE (chain::exceedsDragThreshold (4));
    EXPECT_FALSE (chain::exceedsDragThreshold (-4));
    EXPECT_TRUE (chain::exceedsDragThreshold (5));
    EXPECT_TRUE (chain::exceedsDragThreshold (-5));

    // The chip's centre plus half a pitch, in whole pitches from the first chip.
    EXPECT_EQ (chain::dropIndexFor (start + 6, start, 4), 0);
    EXPECT_EQ (chain::dropIndexFor (start + 7, start, 4), 1);
    EXPECT_EQ (chain::dropIndexFor (start + 168, start, 4), 2);
    EXPECT_EQ (chain::dropIndexFor (start + 900, start, 4), 3);
    EXPECT_EQ (chain::dropIndexFor (start - 300, start, 4), 0);

    // The chips of slots 2 and 3 glide one column left; slot 4 stays.
    EXPECT_EQ (chain::dragColumn (1, 0, 2), 0);
    EXPECT_EQ (chain::dragColumn (2, 0, 2), 1);
    EXPECT_EQ (chain::dragColumn (3, 0, 2), 3);
    // Dragging the fourth onto the second moves the second and third right.
    EXPECT_EQ (chain::dragColumn (1, 3, 1), 2);
    EXPECT_EQ (chain::dragColumn (2, 3, 1), 3);
    EXPECT_EQ (chain::dragColumn (0, 3, 1), 0);
}

TEST (ChainBarModel, CacheLaysOutOnlyOnChange)
{
    chain::ChainBarCache cache;
    const auto c = codes ({ 1, 2, 3 });
    EXPECT_TRUE (cache.needsLayout (3, 0, c, 5, false));
    cache.remember (3, 0, c);
    EXPECT_FALSE (cache.needsLayout (3, 0, c, 5, false));
    EXPECT_TRUE (cache.needsLayout (3, 1, c, 5, false));
    EXPECT_TRUE (cache.needsLayout (3, 0, codes ({ 1, 2, 19 }), 5, false));
    EXPECT_TRUE (cache.needsLayout (3, 0, c, 6, false)); // the lane hash is remembered at once
    EXPECT_FALSE (cache.needsLayout (3, 0, c, 6, false));
    cache.forceLayout();
    EXPECT_TRUE (cache.needsLayout (3, 0, c, 6, false));

    // Entering and leaving EXPAND is a change until the bar has been laid out for the page.
    cache.remember (3, 0, c);
    EXPECT_TRUE (cache.needsLayout (3, 0, c, 6, true));
    cache.lastExpanded = true;
    EXPECT_FALSE (cache.needsLayout (3, 0, c, 6, true));
    EXPECT_TRUE (cache.needsLayout (3, 0, c, 6, false));
}

TEST (ChainBarModel, SeparatorsArePaintedBetweenChips)
{
    for (bool parallel : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 744, 26, true);
        {
            juce::Graphics g (image);
            chain::paintChainSeparators (g, 3, parallel, 100, nullptr);
        }
        const auto inkIn = [&image] (int x0) {
            int ink = 0;
            for (int x = x0; x < x0 + 14; ++x)
                for (int y = 0; y < 26; ++y)
                    ink += image.getPixelAt (x, y).getAlpha() > 40;
            return ink;
        };
        EXPECT_GT (inkIn (170), 5) << parallel;
        EXPECT_GT (inkIn (254), 5) << parallel;
        EXPECT_EQ (inkIn (338), 0) << parallel; // no sign after the last chip
        EXPECT_EQ (inkIn (100), 0) << parallel;
    }
}

// Ten slots are wider than the view: a chip or key the view would cut through is not shown
// and the bar marks that more follows on that side; one wholly beyond the view keeps its state.
TEST (ChainBarModel, ViewShowsOnlyWholeItemsAndMarksWhereMoreFollow)
{
    const auto layout = chain::layoutChainBar (10, false, false, 0, codes());
    struct Case
    {
        int viewX;
        int firstWhole, lastWhole; // chips the view holds whole
        bool moreBefore, moreAfter;
    };
    const Case cases[] = {
        { 0, 0, 7, false, true },   // chip 8 (680..750) cut at 744
        { 98, 2, 9, true, true },   // the last slot in sight: chip 1 (92..162) cut, "+" beyond 842
        { 240, 3, 9, true, false }, // scrolled to the end: chip 2 cut, the keys whole
    };
    for (const auto& c : cases)
    {
        const auto view = chain::viewOfChainBar (layout, c.viewX, chain::viewWidth);
        for (int k = 0; k < 10; ++k)
        {
            const auto& bounds = layout.chips[(size_t) k].bounds;
            const bool whole = bounds.getX() >= c.viewX && bounds.getRight() <= c.viewX + chain::viewWidth;
            const bool beyond = bounds.getRight() <= c.viewX || bounds.getX() >= c.viewX + chain::viewWidth;
            EXPECT_EQ (whole, k >= c.firstWhole && k <= c.lastWhole) << c.viewX << " " << k;
            EXPECT_EQ (view.chips[(size_t) k], whole || beyond) << c.viewX << " " << k;
        }
        EXPECT_EQ (view.moreBefore, c.moreBefore) << c.viewX;
        EXPECT_EQ (view.moreAfter, c.moreAfter) << c.viewX;
    }

    // At the start the mark goes into the stretch the hidden chip 8 leaves after chip 7, and no
    // sign points into it.
    const auto start = chain::viewOfChainBar (layout, 0, chain::viewWidth);
    EXPECT_EQ (start.spaceAfter, juce::Range<int> (666, 744));
    juce::Image image (juce::Image::ARGB, 984, 26, true);
    {
        juce::Graphics g (image);
        chain::paintChainSeparators (g, 10, false, layout.chainStart, nullptr, &start, { 0, chain::viewWidth });
    }
    const auto inkIn = [&image] (int x0, int x1) {
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 26; ++y)
                ink += image.getPixelAt (x, y).getAlpha() > 40;
        return ink;
    };
    EXPECT_GT (inkIn (666, 744), 3); // the mark
    EXPECT_GT (inkIn (582, 596), 3); // the sign between chips 6 and 7
    EXPECT_EQ (inkIn (744, 984), 0); // nothing beyond the view

    // A chain that fits shows everything and marks nothing.
    const auto four = chain::viewOfChainBar (chain::layoutChainBar (4, false, false, 0, codes()), 0, chain::viewWidth);
    EXPECT_TRUE (four.chips[3] && four.add && four.remove && four.laneMode);
    EXPECT_FALSE (four.moreBefore || four.moreAfter);
}
