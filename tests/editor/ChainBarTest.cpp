// The chain bar on real components over a real processor: layout after a refresh, presses,
// right-clicks, a drag with the other chips gliding aside, the buttons, scrolling and EXPAND.
#include "editor/ChainBar.h"
#include "editor/ChainEditing.h"

#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

namespace chain = brovane::chain;

using namespace paramtest;

namespace
{
struct BarRig : private juce::MouseListener
{
    TarnelCompressorProcessor p;
    juce::Component plate;
    juce::Viewport viewport;
    PainterComponent content;
    juce::OwnedArray<juce::TextButton> chips;
    juce::TextButton add { "+" }, remove { "-" }, laneMode { "SERIES" }, mixer { "MIXER" };
    int selected = 0;
    ChainBar bar { p, { plate, viewport, content, chips, add, remove, laneMode, mixer }, selected };
    int seriesCalls = 0, selections = 0;
    bool expanded = false;

    explicit BarRig (int slots, std::initializer_list<int> circuits = {})
    {
        plate.setBounds (0, 0, 1120, 782);
        plate.addAndMakeVisible (viewport);
        bar.setUp (this);
        bar.onChainInSeries = [this] { ++seriesCalls; };
        bar.onSlotSelected = [this] (int) { ++selections; };
        bar.isExpanded = [this] { return expanded; };
        setPlain (p, "chainSize", (float) slots);
        int slot = 0;
        for (int c : circuits)
            setPlain (p, slotParameterId ("circuitType", slot++), (float) c);
        bar.refreshChainBar();
    }

    // An event on a chip at a point given in the plate's coordinates.
    juce::MouseEvent eventAt (juce::TextButton& chip, juce::Point<int> onPlate, bool right = false)
    {
        const auto local = chip.getLocalPoint (&plate, onPlate).toFloat();
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &chip, &chip, now, local,
                                 now, 1, false);
    }
    juce::Point<int> centreOnPlate (juce::Component& c) { return plate.getLocalPoint (&c, c.getLocalBounds().getCentre()); }

    // A press, a drag by dx (plate pixels) and the release, as the editor forwards them.
    void drag (int chipIndex, int dx)
    {
        auto& chip = *chips[chipIndex];
        const auto start = centreOnPlate (chip);
        bar.chipMouseDown (eventAt (chip, start));
        bar.chipMouseDrag (eventAt (chip, start + juce::Point<int> (dx, 0)));
        bar.chipMouseUp (eventAt (chip, start + juce::Point<int> (dx, 0)));
        if (! bar.hasDragMoved())
            chip.onClick();
    }
};
} // namespace

TEST (ChainBar, RefreshLaysOutTheChain)
{
    BarRig rig (4, { 6, 0, 5, 8 });
    EXPECT_EQ (rig.chips.size(), 10);
    EXPECT_EQ (rig.viewport.getBounds(), juce::Rectangle<int> (188, 68, 744, 34));
    EXPECT_EQ (rig.content.getBounds().getHeight(), 26);
    EXPECT_EQ (rig.chips[0]->getButtonText(), "1 KV-670");
    EXPECT_EQ (rig.chips[3]->getButtonText(), "4 KV-1B");
    EXPECT_TRUE (rig.chips[0]->getToggleState());
    EXPECT_TRUE (rig.chips[3]->isVisible());
    EXPECT_FALSE (rig.chips[4]->isVisible());
    EXPECT_FALSE (rig.mixer.isVisible());
    EXPECT_EQ (rig.laneMode.getButtonText(), "SERIES");
    EXPECT_GE (rig.seriesCalls, 1);

    // A parallel chain: "PARALLEL" lit and the MIXER button.
    rig.bar.laneModeAction();
    EXPECT_TRUE (chain::isParallel (rig.p));
    EXPECT_EQ (rig.laneMode.getButtonText(), "PARALLEL");
    EXPECT_TRUE (rig.laneMode.getToggleState());
    EXPECT_TRUE (rig.mixer.isVisible());
    EXPECT_EQ (rig.bar.getChainStart(), (760 - (144 + 54 + 336)) / 2);

    // EXPAND hides the whole bar at the next refresh, and leaving it shows the bar whole again.
    rig.expanded = true;
    rig.bar.refreshChainBar();
    EXPECT_FALSE (rig.viewport.isVisible());
    for (auto* c : { &rig.add, &rig.remove, &rig.laneMode, &rig.mixer })
        EXPECT_FALSE (c->isVisible());
    for (auto* chip : rig.chips)
        EXPECT_FALSE (chip->isVisible());

    rig.expanded = false;
    rig.bar.refreshChainBar();
    EXPECT_TRUE (rig.viewport.isVisible());
    for (auto* c : { &rig.add, &rig.remove, &rig.laneMode, &rig.mixer })
        EXPECT_TRUE (c->isVisible());
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (rig.chips[k]->isVisible(), k < 4) << k;
}

TEST (ChainBar, DraggingTheFirstOfFourToTheThird)
{
    for (int selectedBefore : { 0, 1 })
    {
        BarRig rig (4);
        rig.bar.selectSlot (selectedBefore);
        const auto old0 = slotValues (rig.p, 0), old1 = slotValues (rig.p, 1), old2 = slotValues (rig.p, 2);
        const auto before = rig.p.takeParameterSnapshot();
        const int start = rig.bar.getChainStart();

        auto& chip = *rig.chips[0];
        const auto from = rig.centreOnPlate (chip);
        rig.bar.chipMouseDown (rig.eventAt (chip, from));
        rig.bar.chipMouseDrag (rig.eventAt (chip, from + juce::Point<int> (168, 0)));
        EXPECT_EQ (rig.bar.getDropIndex(), 2);
        EXPECT_EQ (chip.getX(), start + 168);
        // Slots 2 and 3 glide one column left; slot 4 stays.
        auto& animator = juce::Desktop::getInstance().getAnimator();
        EXPECT_EQ (animator.getComponentDestination (rig.chips[1]), juce::Rectangle<int> (start, 0, 70, 26));
        EXPECT_EQ (animator.getComponentDestination (rig.chips[2]), juce::Rectangle<int> (start + 84, 0, 70, 26));
        EXPECT_FALSE (animator.isAnimating (rig.chips[3]));

        rig.bar.chipMouseUp (rig.eventAt (chip, from + juce::Point<int> (168, 0)));
        EXPECT_FALSE (animator.isAnimating());
        EXPECT_EQ (slotValues (rig.p, 0), old1);
        EXPECT_EQ (slotValues (rig.p, 1), old2);
        EXPECT_EQ (slotValues (rig.p, 2), old0);
        EXPECT_EQ (rig.selected, selectedBefore == 0 ? 2 : 0);
        EXPECT_EQ (rig.p.focusedSlot.load(), rig.selected);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (rig.chips[k]->getX(), start + 84 * k) << k;

        // One undo restores the chain from before the drag.
        rig.p.undo();
        EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    }
}

TEST (ChainBar, SmallMovesAreClicksAndRightClicksBypass)
{
    BarRig rig (4);
    const auto before = rig.p.takeParameterSnapshot();
    rig.drag (2, 4);
    EXPECT_FALSE (rig.bar.hasDragMoved());
    EXPECT_EQ (rig.selected, 2); // the release clicked
    EXPECT_EQ (rig.p.takeParameterSnapshot(), before);

    rig.drag (3, -4);
    EXPECT_EQ (rig.selected, 3);

    // A right-click bypasses slot 2 and never selects it.
    auto& chip = *rig.chips[1];
    rig.bar.chipMouseDown (rig.eventAt (chip, rig.centreOnPlate (chip), true));
    chip.onClick();
    EXPECT_EQ (rig.selected, 3);
    EXPECT_GT (rig.p.parameters.getRawParameterValue (slotParameterId ("slotBypass", 1))->load(), 0.5f);
    EXPECT_NEAR (chip.getAlpha(), 0.35f, 0.005f);
    EXPECT_EQ (rig.bar.getDragIndex(), -1);

    rig.bar.chipMouseDown (rig.eventAt (chip, rig.centreOnPlate (chip), true));
    EXPECT_LT (rig.p.parameters.getRawParameterValue (slotParameterId ("slotBypass", 1))->load(), 0.5f);
    EXPECT_FLOAT_EQ (chip.getAlpha(), 1.0f);

    // Presses on chips outside the chain do nothing.
    auto& outside = *rig.chips[6];
    rig.bar.chipMouseDown (rig.eventAt (outside, {}, true));
    EXPECT_LT (rig.p.parameters.getRawParameterValue (slotParameterId ("slotBypass", 6))->load(), 0.5f);
}

TEST (ChainBar, ButtonsEditTheChain)
{
    BarRig rig (4);
    rig.bar.selectSlot (1);
    const auto old3 = slotValues (rig.p, 3);
    const auto before = rig.p.takeParameterSnapshot();
    rig.remove.onClick();
    EXPECT_EQ (chain::chainSize (rig.p), 3);
    EXPECT_EQ (rig.selected, 1);
    EXPECT_EQ (slotValues (rig.p, 2), old3);
    EXPECT_FALSE (rig.chips[3]->isVisible());
    rig.p.undo();
    EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    rig.bar.refreshChainBar();
    EXPECT_TRUE (rig.chips[3]->isVisible());

    rig.add.onClick();
    EXPECT_EQ (chain::chainSize (rig.p), 5);
    EXPECT_EQ (rig.selected, 4);
    EXPECT_TRUE (rig.chips[4]->isVisible());

    // Seven slots refuse PARALLEL.
    rig.add.onClick();
    rig.add.onClick();
    EXPECT_EQ (chain::chainSize (rig.p), 7);
    rig.laneMode.onClick();
    EXPECT_FALSE (chain::isParallel (rig.p));

    // One slot hides "-", ten hide "+".
    BarRig single (1);
    EXPECT_FALSE (single.remove.isVisible());
    EXPECT_TRUE (single.add.isVisible());
    BarRig full (10);
    EXPECT_FALSE (full.add.isVisible());
    EXPECT_TRUE (full.remove.isVisible());
}

TEST (ChainBar, ScrollsToTheSelectedChipAndFollowsTheChain)
{
    BarRig rig (10);
    EXPECT_EQ (rig.content.getWidth(), 984);
    rig.bar.selectSlot (9);
    EXPECT_EQ (rig.viewport.getViewPositionX(), 8 + 84 * 9 + 70 - 736);
    rig.bar.selectSlot (0);
    EXPECT_EQ (rig.viewport.getViewPositionX(), 0);

    // A selection beyond the chain falls to its last slot.
    BarRig shrink (6);
    shrink.bar.selectSlot (5);
    setPlain (shrink.p, "chainSize", 3.0f);
    shrink.bar.refreshChainBar();
    EXPECT_EQ (shrink.selected, 2);
    EXPECT_EQ (shrink.p.focusedSlot.load(), 2);
    EXPECT_FALSE (shrink.chips[3]->isVisible());

    // Seven series slots are centred.
    BarRig seven (7);
    EXPECT_EQ (seven.bar.getChainStart(), 14);
    EXPECT_EQ (seven.content.getWidth(), 744);
}

// Ten slots: the view never shows a chip or key cut through its text; where the chain goes on
// beyond the view the bar says so, also after the user scrolls the view.
TEST (ChainBar, TenSlotsShowOnlyWholeChipsAndMarkWhereMoreFollow)
{
    BarRig rig (10);
    const auto noneCut = [&rig] {
        const auto area = rig.viewport.getViewArea();
        std::vector<juce::Component*> items { &rig.add, &rig.remove, &rig.laneMode, &rig.mixer };
        for (auto* chip : rig.chips)
            items.push_back (chip);
        for (auto* item : items)
        {
            if (item->isVisible() && item->getBounds().intersects (area))
            {
                EXPECT_TRUE (area.contains (item->getBounds())) << item->getBounds().toString() << " in " << area.toString();
            }
        }
    };

    noneCut();
    EXPECT_FALSE (rig.chips[8]->isVisible()); // 680..750 against a view ending at 744
    EXPECT_FALSE (rig.bar.getView().moreBefore);
    EXPECT_TRUE (rig.bar.getView().moreAfter);

    rig.bar.selectSlot (9);
    noneCut();
    EXPECT_TRUE (rig.chips[9]->isVisible());
    EXPECT_TRUE (rig.bar.getView().moreBefore);

    // Scrolling the view by hand shows the keys at the end whole.
    rig.viewport.setViewPosition (240, 0);
    noneCut();
    EXPECT_TRUE (rig.laneMode.isVisible());
    EXPECT_FALSE (rig.bar.getView().moreAfter);
    EXPECT_FALSE (rig.chips[2]->isVisible());
}
