/*
 * Turns the chain held in the processor's parameters into the bar's chips and buttons, and turns
 * clicks and drags on them back into edits. Edits go through the chain functions to the processor;
 * refreshChainBar then re-reads it and, if the cache reports a difference, applyLayout computes a
 * layout, places the components and calls applyView to show what fits the scrolled view. The
 * selected slot is shared with the editor by reference. setUp has to run before the first refresh,
 * and while a drag is in progress layouts wait for the release.
 */
#include "ChainBar.h"

#include "editor/ChainEditing.h"
#include "processor/TarnelCompressorProcessor.h"

namespace chain = brovane::chain;

ChainBar::ChainBar (TarnelCompressorProcessor& p, Parts barParts, int& selected)
    : processor (p)
    , parts (barParts)
    , selectedSlot (selected)
{
}

ChainBar::~ChainBar()
{
    // The content belongs to the editor and can outlive the bar, so it must not keep a pointer to
    // this listener.
    parts.content.removeComponentListener (this);
}

void ChainBar::setUp (juce::MouseListener* chipListener)
{
    // Starts at the number of chips already there, so a repeated call adds no duplicates.
    for (int i = parts.chips.size(); i < chain::maxSlots; ++i)
    {
        auto* chip = parts.chips.add (new juce::TextButton (juce::String (i + 1)));
        chip->onClick = [this, i] {
            // The button's own mouse-up, and with it this click, runs before the chip listener's.
            // After a drag dragMoved is therefore still true here, and the drop is left to
            // chipMouseUp.
            if (! dragMoved)
                selectSlot (i);
        };
        if (chipListener != nullptr)
            chip->addMouseListener (chipListener, false);
        parts.content.addAndMakeVisible (chip);
    }

    // The content itself lets clicks through, while its chips and buttons still receive them.
    parts.content.setInterceptsMouseClicks (false, true);
    parts.content.paintFunction = [this] (juce::Graphics& g) {
        const auto area = parts.viewport.getViewArea();
        chain::paintChainSeparators (g, chain::chainSize (processor), chain::isParallel (processor), chainStart,
                                     currentSkin ? currentSkin() : nullptr, &view, { area.getX(), area.getRight() });
    };
    parts.content.addComponentListener (this);
    // False keeps the viewport from deleting the content, which it does not own.
    parts.viewport.setViewedComponent (&parts.content, false);
    parts.viewport.setScrollBarsShown (false, true, false, true);
    parts.viewport.setScrollBarThickness (6);

    parts.addButton.onClick = [this] { addSlotAction(); };
    parts.removeButton.onClick = [this] { removeSlot (selectedSlot); };
    parts.content.addAndMakeVisible (parts.addButton);
    parts.content.addAndMakeVisible (parts.removeButton);

    // A click must not flip the toggle state by itself: for the lane-mode button, applyLayout sets
    // it from the chain's actual mode.
    parts.mixerButton.setClickingTogglesState (false);
    parts.laneModeButton.setClickingTogglesState (false);
    parts.mixerButton.onClick = [this] {
        if (onMixerButton)
            onMixerButton();
    };
    parts.laneModeButton.onClick = [this] { laneModeAction(); };
    parts.content.addAndMakeVisible (parts.laneModeButton);
    parts.content.addAndMakeVisible (parts.mixerButton);
}

void ChainBar::refreshChainBar()
{
    const int n = chain::chainSize (processor);
    std::array<int, 10> codes {};
    for (int i = 0; i < chain::maxSlots; ++i)
        codes[(size_t) i] = chain::chipCode (processor, i);

    // Entering or leaving the enlarged history shows or hides the whole bar, so the page is a
    // change like the chain's own.
    if (! cache.needsLayout (n, selectedSlot, codes, chain::laneHash (processor), isExpanded && isExpanded()))
        return;

    cache.lastChainSize = n;
    cache.lastSelectedSlot = selectedSlot;

    // The chain may have become shorter than the selection: with slot 5 selected and 3 slots left,
    // slot 2 is selected. selectSlot refreshes again, and that nested call does the layout.
    if (selectedSlot >= n)
    {
        selectSlot (n - 1);
        return;
    }
    if (dragIndex >= 0)
        return; // the drop lays the bar out

    cache.lastChipCodes = codes;
    applyLayout (n, chain::isParallel (processor));
}

void ChainBar::applyLayout (int n, bool parallel)
{
    const bool expanded = isExpanded && isExpanded();
    layout = chain::layoutChainBar (n, parallel, expanded, selectedSlot, cache.lastChipCodes);
    cache.lastExpanded = expanded;
    chainStart = layout.chainStart;

    parts.viewport.setBounds (188, 68, chain::viewWidth, 34);
    parts.viewport.setVisible (layout.viewportVisible);
    parts.content.setSize (layout.contentWidth, chain::barHeight);

    for (int k = 0; k < parts.chips.size() && k < chain::maxSlots; ++k)
    {
        auto* chip = parts.chips[k];
        const auto& model = layout.chips[(size_t) k];
        chip->setButtonText (model.caption);
        chip->setToggleState (model.selected, juce::dontSendNotification);
        chip->setAlpha (model.alpha);
        chip->setBounds (model.bounds);
    }

    const auto place = [] (juce::TextButton& button, const chain::ChainBarLayout::Button& model) { button.setBounds (model.bounds); };
    place (parts.addButton, layout.add);
    place (parts.removeButton, layout.remove);
    place (parts.laneModeButton, layout.laneMode);
    place (parts.mixerButton, layout.mixer);
    if (parts.laneModeButton.getButtonText() != layout.laneModeText)
        parts.laneModeButton.setButtonText (layout.laneModeText);
    parts.laneModeButton.setToggleState (layout.laneModeOn, juce::dontSendNotification);

    // Runs on every layout of a serial chain, not just on the switch to series, so the hook has to
    // tolerate repeated calls.
    if (! parallel && onChainInSeries)
        onChainInSeries();

    // Scrolls only when the selection has changed since the last layout; otherwise any other
    // change to the chain would undo the user's own scrolling.
    if (layout.contentsWidth > chain::viewWidth && selectedSlot != cache.lastScrolledSlot)
    {
        const int chipX = chainStart + chain::chipPitch * selectedSlot;
        parts.viewport.setViewPosition (chain::scrollToShowChip (parts.viewport.getViewPositionX(), chipX),
                                        parts.viewport.getViewPositionY());
    }
    cache.lastScrolledSlot = selectedSlot;
    // Needed even after the scroll above, because the content sends no move when the view position
    // stays the same.
    applyView();
    parts.plate.repaint();
}

void ChainBar::applyView()
{
    const auto area = parts.viewport.getViewArea();
    view = chain::viewOfChainBar (layout, area.getX(), area.getWidth());
    for (int k = 0; k < parts.chips.size() && k < chain::maxSlots; ++k)
        parts.chips[k]->setVisible (view.chips[(size_t) k]);
    parts.addButton.setVisible (view.add);
    parts.removeButton.setVisible (view.remove);
    parts.laneModeButton.setVisible (view.laneMode);
    parts.mixerButton.setVisible (view.mixer);
    parts.content.repaint();
}

// A pure resize needs nothing here, since applyLayout sets the content's size and applies the view
// itself at its end.
void ChainBar::componentMovedOrResized (juce::Component&, bool wasMoved, bool)
{
    // The viewport scrolls by moving the content; a chip being dragged keeps its place.
    if (wasMoved && dragIndex < 0)
        applyView();
}

void ChainBar::selectSlot (int slot)
{
    const int n = chain::chainSize (processor);
    // Clamps to the chain: with 4 slots, 7 becomes 3 and -1 becomes 0.
    const int d = juce::jlimit (0, n - 1, slot);
    if (d != selectedSlot)
    {
        selectedSlot = d;
        processor.setFocusedSlot (d);
        if (onSlotSelected)
            onSlotSelected (d);
        parts.plate.repaint();
    }
    // No slot has index -1, so the cached selection differs from the current one even when the
    // same slot is selected again.
    cache.lastSelectedSlot = -1;
    refreshChainBar();
}

// Changes the chain only; chipMouseUp follows it with the selection and the layout.
void ChainBar::moveSlot (int from, int to)
{
    chain::moveSlot (processor, from, to);
}

void ChainBar::removeSlot (int slot)
{
    const int next = chain::removeSlot (processor, slot);
    // A negative result leaves the selection and the layout as they are.
    if (next < 0)
        return;
    selectSlot (next);
    cache.forceLayout();
    refreshChainBar();
}

void ChainBar::setParallelLanes (bool parallel)
{
    chain::setParallelLanes (processor, parallel);
    cache.forceLayout();
    cache.lastLaneHash = -1;
    refreshChainBar();
    if (onLanesChanged)
        onLanesChanged();
}

void ChainBar::addSlotAction()
{
    const int added = chain::addSlot (processor);
    if (added >= 0)
        selectSlot (added);
}

void ChainBar::laneModeAction()
{
    const bool parallel = chain::isParallel (processor);
    // Only the switch to parallel is limited by length; a parallel chain can always go back to
    // series. The variable holds the mode before the switch, so its negation is the new mode
    // passed on below.
    if (! parallel && chain::chainSize (processor) > chain::maxParallelSlots)
        return;
    setParallelLanes (! parallel);
    if (onLaneModeSwitched)
        onLaneModeSwitched (! parallel);
}

int ChainBar::chipIndexOf (const juce::Component* c) const
{
    for (int i = 0; i < parts.chips.size(); ++i)
        if (parts.chips[i] == c)
            return i;
    return -1;
}

void ChainBar::chipMouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so that after an ignored press the drag and release handlers return at once.
    dragIndex = -1;
    const int k = chipIndexOf (e.originalComponent);
    if (k < 0 || k >= chain::chainSize (processor))
        return;

    if (e.mods.isRightButtonDown())
    {
        dragMoved = true; // the chip's click action then does not select
        chain::toggleSlotBypass (processor, k);
        cache.forceLayout();
        refreshChainBar();
        return;
    }

    dragIndex = dropIndex = k;
    dragMoved = false;
    // Measured against the plate because the chip moves under the mouse. Pressed at x 300 and now
    // at 312, dx is 12, and a chip that started at 150 goes to 162.
    dragStart = e.getEventRelativeTo (&parts.plate).getPosition();
    auto* chip = parts.chips[k];
    dragChipOrigin = chip->getPosition();
    chip->toFront (false);
}

void ChainBar::chipMouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    const int dx = e.getEventRelativeTo (&parts.plate).getPosition().x - dragStart.x;
    // Once set, this stays set for the gesture: moving back to within the threshold does not turn
    // the drag into a click again.
    if (chain::exceedsDragThreshold (dx))
        dragMoved = true;
    if (! dragMoved)
        return;

    auto* chip = parts.chips[dragIndex];
    chip->setBounds (dragChipOrigin.x + dx, dragChipOrigin.y, chip->getWidth(), chip->getHeight());

    const int n = chain::chainSize (processor);
    const int t = chain::dropIndexFor (chip->getX(), chainStart, n);
    // The other chips are sent to new places only when the drop position changes, not on every
    // mouse move.
    if (t == dropIndex)
        return;
    dropIndex = t;

    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (int i = 0; i < n && i < parts.chips.size(); ++i)
    {
        if (i == dragIndex)
            continue;
        auto* other = parts.chips[i];
        const int column = chain::dragColumn (i, dragIndex, t);
        const juce::Rectangle<int> target (chainStart + chain::chipPitch * column, other->getY(), other->getWidth(),
                                           other->getHeight());
        // The glide also ends at full opacity; the layout after the drop gives each chip its own
        // alpha again.
        if (target != other->getBounds())
            animator.animateComponent (other, target, 1.0f, chain::glideMs, false, 1.0, 0.0);
    }
}

void ChainBar::chipMouseUp (const juce::MouseEvent&)
{
    if (dragIndex < 0)
        return;

    const int a = dragIndex, b = dropIndex;
    // Has to be reset before selectSlot and refreshChainBar run, as a refresh skips the layout
    // while dragIndex is set. Cancelling with false leaves the chips where they are instead of
    // jumping to their targets.
    dragIndex = dropIndex = -1;
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);

    if (dragMoved && b >= 0 && a != b)
    {
        const int s = selectedSlot;
        moveSlot (a, b);
        selectSlot (chain::selectionAfterMove (s, a, b));
    }
    // Also needed when the chip is dropped on its old position, as only a layout puts it back into
    // its column.
    cache.forceLayout();
    refreshChainBar();
}
