/*
    The chain bar's geometry as data: where the chips and the four buttons go in the bar's
    content for a chain, what they show, how far the view scrolls to keep the selected chip in
    sight, where a dragged chip would drop and which columns the other chips glide to. The bar
    component applies these to its buttons; nothing here touches a component.
*/
#pragma once

#include "skin/CircuitSkin.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace brovane::chain
{
constexpr int viewWidth = 744; // the chain viewport's width in design pixels
constexpr int barHeight = 26;  // height of the content, the chips and the buttons
constexpr int chipWidth = 70;
constexpr int chipPitch = 84;     // chip width plus the separator's 14
constexpr int scrollSpare = 8;    // room kept around the selected chip when scrolling
constexpr int moreMarkWidth = 20; // the "..." that says more of the chain lies beyond the view

// Caption of a chip: position, a blank, "KV-" and the circuit's short name ("3 KV-670").
juce::String chipCaption (int slot, int code);

struct ChainBarLayout
{
    struct Chip
    {
        juce::Rectangle<int> bounds;
        juce::String caption;
        bool visible = false, selected = false;
        float alpha = 1.0f;
    };
    struct Button
    {
        juce::Rectangle<int> bounds;
        bool visible = false;
    };

    int contentsWidth = 0; // u: chips, separators and buttons
    int chainStart = 0;    // x of the first chip
    int contentWidth = 0;  // width of the content component
    bool viewportVisible = true;
    std::array<Chip, 10> chips;
    Button add, remove, laneMode, mixer;
    juce::String laneModeText;
    bool laneModeOn = false;
};

// The layout of a chain of n slots (1..10). codes are the chip codes (circuit + 16 when
// bypassed); expanded hides the whole bar.
ChainBarLayout layoutChainBar (int n, bool parallel, bool expanded, int selectedSlot, const std::array<int, 10>& codes);

// What a view of the content (x from viewX, width wide) shows of a layout. An item the view
// would cut through at either side is not shown (one wholly beyond it keeps its state, the view
// clips it away); the bar marks instead that more of the chain follows on that side. Separators
// are painted only between two chips the view holds whole.
struct ChainBarView
{
    std::array<bool, 10> chips {};
    bool add = false, remove = false, laneMode = false, mixer = false;
    bool moreBefore = false, moreAfter = false;
    // The free stretches of the view between its ends and the nearest item it shows whole:
    // where the marks go.
    juce::Range<int> spaceBefore, spaceAfter;
};
ChainBarView viewOfChainBar (const ChainBarLayout& layout, int viewX, int width);

// The view's x after bringing a chip (left edge chipX within the content) into sight with
// 8 px to spare, starting from viewX.
int scrollToShowChip (int viewX, int chipX);

// A press becomes a drag once the pointer has moved more than 4 px sideways.
constexpr int dragThreshold = 4;
constexpr bool exceedsDragThreshold (int dx) { return dx > dragThreshold || dx < -dragThreshold; }
// Glide of the chips that make room for a dragged one, in milliseconds.
constexpr int glideMs = 130;

// Position a chip dragged to x would take in a chain of n (0..n-1).
int dropIndexFor (int chipX, int chainStart, int n);
// Column of chip i while chip dragIndex is held over position dropIndex.
int dragColumn (int i, int dragIndex, int dropIndex);

// What the bar last laid out; a change of any of it lays the bar out again. -1 forces it.
struct ChainBarCache
{
    int lastChainSize = -1;
    int lastSelectedSlot = -1;
    std::array<int, 10> lastChipCodes { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    std::int64_t lastLaneHash = -1;
    int lastScrolledSlot = -1;
    bool lastExpanded = false; // the page the bar was laid out for (EXPAND hides it)

    // Whether the bar must be laid out again; remembers the lane hash (the layout stores the
    // rest through remember, and the page it was laid out for in lastExpanded).
    bool needsLayout (int n, int selectedSlot, const std::array<int, 10>& codes, std::int64_t laneHash, bool expanded);
    void remember (int n, int selectedSlot, const std::array<int, 10>& codes);
    void forceLayout() { lastChainSize = -1; }
};

// Paints the ">" (series) or "+" (parallel) signs between the chips of a chain of n. With a view,
// only between two chips it shows, and a "..." at each end of the view where more follows.
void paintChainSeparators (juce::Graphics& g, int n, bool parallel, int chainStart, const CircuitSkin* skin,
                           const ChainBarView* view = nullptr, juce::Range<int> viewRange = {});
} // namespace brovane::chain
