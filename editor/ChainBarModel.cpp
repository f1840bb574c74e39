/*
 * Turns a chain's size, selection and chip codes into plain rectangles, captions and flags.
 * layoutChainBar places everything in content coordinates; viewOfChainBar then takes that layout
 * and a scroll position and decides what can be shown whole, and paintChainSeparators draws from
 * its result. The scroll and drag functions are pure arithmetic on the same pitch and chip width,
 * so a change to those constants moves them all together. The one thing that keeps state is
 * ChainBarCache, which is asked through needsLayout and updated through remember.
 */
#include "ChainBarModel.h"

#include "processor/dsp/CircuitRegistry.h"
#include "skin/EngravedText.h"
#include "skin/Typefaces.h"

namespace brovane::chain
{
juce::String chipCaption (int slot, int code)
{
    // The remainder drops the bypass offset, so 3 and 19 name the same circuit; slot counts from
    // 0, the caption from 1.
    return juce::String (slot + 1) + " " + circuitInfo (code % 16).displayName;
}

ChainBarLayout layoutChainBar (int n, bool parallel, bool expanded, int selectedSlot, const std::array<int, 10>& codes)
{
    n = juce::jlimit (1, 10, n);
    ChainBarLayout layout;
    // Seven slots in series need 144 + 588 = 732 px, which fits, so the chain is centred and
    // starts at (760 - 732) / 2 = 14. The same seven in parallel need 786 px: the chain then
    // starts at 8 and the content grows beyond the view.
    layout.contentsWidth = (n < 2 ? 114 : 144) + (parallel ? 54 : 0) + chipPitch * n;
    const bool wide = layout.contentsWidth > viewWidth;
    layout.chainStart = wide ? 8 : (760 - layout.contentsWidth) / 2;
    layout.contentWidth = wide ? layout.contentsWidth : viewWidth;
    layout.viewportVisible = ! expanded;

    // All ten chips are filled in, also those past n, so a hidden chip still has valid bounds. A
    // code of -1 is captioned as circuit 0.
    for (int k = 0; k < 10; ++k)
    {
        auto& chip = layout.chips[(size_t) k];
        const int code = codes[(size_t) k];
        chip.caption = chipCaption (k, code < 0 ? 0 : code);
        chip.visible = k < n && ! expanded;
        chip.selected = k == selectedSlot;
        chip.alpha = code >= 16 ? 0.35f : 1.0f;
        chip.bounds = { layout.chainStart + chipPitch * k, 0, chipWidth, barHeight };
    }

    // The buttons hang on the end of the last pitch. Hiding remove or mixer leaves the others
    // where they are.
    const int b = layout.chainStart + chipPitch * n;
    layout.add = { { b - 2, 0, 26, barHeight }, n <= 9 && ! expanded };
    layout.remove = { { b + 28, 0, 26, barHeight }, n >= 2 && ! expanded };
    layout.laneMode = { { b + 62, 0, 66, barHeight }, ! expanded };
    layout.mixer = { { b + 132, 0, 50, barHeight }, parallel && ! expanded };
    layout.laneModeText = parallel ? "PARALLEL" : "SERIES";
    layout.laneModeOn = parallel;
    return layout;
}

ChainBarView viewOfChainBar (const ChainBarLayout& layout, int viewX, int width)
{
    ChainBarView view;
    const juce::Range<int> shown (viewX, viewX + width);
    // An item wholly beyond the view stays as it is (the view clips it away); one the view
    // would cut through is not shown.
    const auto place = [&] (const juce::Rectangle<int>& bounds, bool visible) {
        // Hidden items return before the marks are set, so they never count as more chain to come.
        if (! visible)
            return false;
        const juce::Range<int> span (bounds.getX(), bounds.getRight());
        if (shown.contains (span))
            return true;
        (span.getStart() < shown.getStart() ? view.moreBefore : view.moreAfter) = true;
        // True here means "leave it alone", not "in sight". With ten slots in series and the view
        // at 0..744, chip 8 (680..750) is cut and goes off, while chip 9 (764..834) stays on; both
        // set moreAfter.
        return ! shown.intersects (span);
    };
    for (size_t k = 0; k < layout.chips.size(); ++k)
        view.chips[k] = place (layout.chips[k].bounds, layout.chips[k].visible);
    view.add = place (layout.add.bounds, layout.add.visible);
    view.remove = place (layout.remove.bounds, layout.remove.visible);
    view.laneMode = place (layout.laneMode.bounds, layout.laneMode.visible);
    view.mixer = place (layout.mixer.bounds, layout.mixer.visible);

    // The stretches left free at both ends, next to the items the view holds whole (separators
    // stand only between two shown chips).
    int first = shown.getEnd(), last = shown.getStart();
    const auto whole = [&] (const juce::Rectangle<int>& bounds, bool isShown) {
        // The flag alone is not enough, as it is also true for items wholly beyond the view.
        if (isShown && shown.contains (juce::Range<int> (bounds.getX(), bounds.getRight())))
        {
            first = std::min (first, bounds.getX());
            last = std::max (last, bounds.getRight());
        }
    };
    for (size_t k = 0; k < layout.chips.size(); ++k)
        whole (layout.chips[k].bounds, view.chips[k]);
    whole (layout.add.bounds, view.add);
    whole (layout.remove.bounds, view.remove);
    whole (layout.laneMode.bounds, view.laneMode);
    whole (layout.mixer.bounds, view.mixer);
    view.spaceBefore = { shown.getStart(), std::max (shown.getStart(), first) };
    view.spaceAfter = { std::min (shown.getEnd(), last), shown.getEnd() };
    return view;
}

int scrollToShowChip (int viewX, int chipX)
{
    if (chipX - scrollSpare < viewX)
        return chipX - scrollSpare;
    // Chip 9 at x 764 seen from 0 ends at 842 with its spare room, so the view moves to 834 - 736
    // = 98.
    if (chipX + chipWidth + scrollSpare > viewX + viewWidth)
        return chipX + chipWidth - (viewWidth - scrollSpare);
    return viewX;
}

int dropIndexFor (int chipX, int chainStart, int n)
{
    // The inner jmax keeps the upper limit from falling below 0 for an empty chain.
    return juce::jlimit (0, juce::jmax (0, n - 1), (chipX + chipWidth / 2 - chainStart + chipPitch / 2) / chipPitch);
}

// With chip 1 held over position 3, chips 2 and 3 go to columns 1 and 2. The dragged chip's own
// index comes back unchanged.
int dragColumn (int i, int dragIndex, int dropIndex)
{
    if (dragIndex < i && i <= dropIndex)
        return i - 1;
    if (dropIndex <= i && i < dragIndex)
        return i + 1;
    return i;
}

bool ChainBarCache::needsLayout (int n, int selectedSlot, const std::array<int, 10>& codes, std::int64_t laneHash,
                                 bool expanded)
{
    bool changed = n != lastChainSize || selectedSlot != lastSelectedSlot || codes != lastChipCodes || expanded != lastExpanded;
    // The hash is stored at once, so a change of lanes is reported by one call only; the caller
    // has to lay out when it gets true.
    if (laneHash != lastLaneHash)
    {
        lastLaneHash = laneHash;
        changed = true;
    }
    return changed;
}

void ChainBarCache::remember (int n, int selectedSlot, const std::array<int, 10>& codes)
{
    lastChainSize = n;
    lastSelectedSlot = selectedSlot;
    lastChipCodes = codes;
}

void paintChainSeparators (juce::Graphics& g, int n, bool parallel, int chainStart, const CircuitSkin* skin,
                           const ChainBarView* view, juce::Range<int> viewRange)
{
    const auto& face = skin != nullptr ? *skin : *circuitSkin (0);
    const auto font = getFont (12.0f / 1.22f, 500);
    for (int k = 0; k + 1 < n && k + 1 < 10; ++k)
    {
        const auto x = chainStart + chipPitch * k + chipWidth;
        // Two chips flagged as shown do not prove the gap is visible, since one may lie wholly
        // beyond the view; hence the range test on the gap itself.
        const bool whole = view == nullptr
                           || (view->chips[(size_t) k] && view->chips[(size_t) k + 1]
                               && viewRange.contains (juce::Range<int> (x, x + chipPitch - chipWidth)));
        if (whole)
            drawEngravedText (g, face, parallel ? "+" : ">", juce::Rectangle<float> ((float) x, 0.0f, 14.0f, (float) barHeight),
                              juce::Justification::centred, font, 0.8f);
    }
    if (view == nullptr)
        return;

    // The mark sits in the middle of the free stretch at that end, when there is room for it.
    const auto more = juce::String::fromUTF8 ("\xe2\x80\xa6"); // an ellipsis
    for (const auto& [wanted, space] : { std::pair { view->moreBefore, view->spaceBefore }, std::pair { view->moreAfter, view->spaceAfter } })
        if (wanted && space.getLength() >= moreMarkWidth)
            drawEngravedText (g, face, more,
                              juce::Rectangle<float> ((float) (space.getStart() + (space.getLength() - moreMarkWidth) / 2), 0.0f,
                                                      (float) moreMarkWidth, (float) barHeight),
                              juce::Justification::centred, font, 0.8f);
}
} // namespace brovane::chain
