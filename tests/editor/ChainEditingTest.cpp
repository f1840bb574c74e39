// Structure edits of the chain on a real processor: moving, removing, adding and lane
// switching, each a single undo step however many values it writes.
#include "editor/ChainEditing.h"

#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chain = brovane::chain;

using namespace paramtest;
using SlotValues = std::vector<float>;

namespace
{
// Gives every slot its own legal values (every parameter snapped to its range), lanes 0.
void fillDistinctSlots (TarnelCompressorProcessor& p)
{
    int k = 0;
    for (int slot = 0; slot < 10; ++slot)
        for (const auto& base : slotParameterBaseIds())
        {
            auto& param = parameter (p, slotParameterId (base, slot));
            const float raw = std::fmod (0.1f + 0.618034f * (float) (++k), 1.0f);
            const float legal = param.convertTo0to1 (param.convertFrom0to1 (raw));
            param.setValueNotifyingHost (base == "slotLane" ? 0.0f : legal);
        }
}

struct ChainRig
{
    TarnelCompressorProcessor p;

    explicit ChainRig (int slots)
    {
        fillDistinctSlots (p);
        setPlain (p, "chainSize", (float) slots);
    }
    void lanes (std::initializer_list<int> laneList)
    {
        int slot = 0;
        for (int lane : laneList)
            setPlain (p, slotParameterId ("slotLane", slot++), (float) lane);
    }
    int lane (int slot) { return chain::laneOf (p, slot); }
};
} // namespace

TEST (ChainEditing, ReadsTheChainFromItsParameters)
{
    ChainRig rig (3);
    EXPECT_EQ (chain::chainSize (rig.p), 3);
    EXPECT_FALSE (chain::isParallel (rig.p));

    // A lane outside the chain does not make it parallel.
    setPlain (rig.p, slotParameterId ("slotLane", 3), 2.0f);
    EXPECT_FALSE (chain::isParallel (rig.p));
    rig.lanes ({ 0, 0, 4 });
    EXPECT_TRUE (chain::isParallel (rig.p));
    EXPECT_EQ (chain::laneHash (rig.p), (0 * 7 + 0) * 7 + 4);

    setPlain (rig.p, slotParameterId ("circuitType", 2), 6.0f);
    setPlain (rig.p, slotParameterId ("slotBypass", 2), 0.0f);
    EXPECT_EQ (chain::chipCode (rig.p, 2), 6);
    setPlain (rig.p, slotParameterId ("slotBypass", 2), 1.0f);
    EXPECT_EQ (chain::chipCode (rig.p, 2), 22);
}

TEST (ChainEditing, StartingChainsAndActions)
{
    // Adding to a parallel chain of six is refused, and so is nothing else of it.
    {
        ChainRig rig (6);
        rig.lanes ({ 1, 2, 3, 4, 5, 6 });
        const auto before = rig.p.takeParameterSnapshot();
        EXPECT_EQ (chain::addSlot (rig.p), -1);
        EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    }
    // Ten slots take no more.
    {
        ChainRig rig (10);
        EXPECT_EQ (chain::addSlot (rig.p), -1);
        EXPECT_EQ (chain::chainSize (rig.p), 10);
    }
    // Seven series slots do not switch to parallel.
    {
        ChainRig rig (7);
        const auto before = rig.p.takeParameterSnapshot();
        bool parallel = true;
        EXPECT_FALSE (chain::toggleLaneMode (rig.p, &parallel));
        EXPECT_FALSE (parallel);
        EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    }
    // PARALLEL: slot i < 6 of the chain on lane i + 1, every other slot on lane 0; SERIES: all on 0.
    for (int n = 1; n <= 10; ++n)
    {
        ChainRig rig (n);
        setPlain (rig.p, slotParameterId ("slotLane", 9), 3.0f);
        chain::setParallelLanes (rig.p, true);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (rig.lane (i), i < n && i < 6 ? i + 1 : 0) << n << " slots, slot " << i;
        chain::setParallelLanes (rig.p, false);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (rig.lane (i), 0) << n << " slots, slot " << i;
    }
    // Adding to lanes 1, 3, 4 puts the new slot on lane 2, reset to its defaults.
    {
        ChainRig rig (3);
        rig.lanes ({ 1, 3, 4 });
        EXPECT_EQ (chain::lowestFreeLane (rig.p), 2);
        setPlain (rig.p, slotParameterId ("slotLane", 3), 5.0f); // left over outside the chain
        const int steps = rig.p.getNumUndoSteps();
        EXPECT_EQ (chain::addSlot (rig.p), 3);
        EXPECT_EQ (chain::chainSize (rig.p), 4);
        EXPECT_EQ (rig.lane (3), 2);
        auto& ratio = parameter (rig.p, slotParameterId ("ratio", 3));
        EXPECT_NEAR (ratio.getValue(), ratio.getDefaultValue(), 1.0e-6f);
        EXPECT_EQ (rig.p.getNumUndoSteps(), steps + 1);
        EXPECT_EQ (rig.p.getApplyCounter(), 0);
        EXPECT_TRUE (rig.p.isFullRefreshPending());
    }
    // In series the new slot runs on lane 0; all six lanes used gives lane 0.
    {
        ChainRig rig (2);
        setPlain (rig.p, slotParameterId ("slotLane", 2), 5.0f);
        EXPECT_EQ (chain::addSlot (rig.p), 2);
        EXPECT_EQ (rig.lane (2), 0);
        ChainRig full (6);
        full.lanes ({ 1, 2, 3, 4, 5, 6 });
        EXPECT_EQ (chain::lowestFreeLane (full.p), 0);
    }
}

TEST (ChainEditing, MoveCarriesEverySlotValueAndIsOneUndoStep)
{
    ChainRig rig (4);
    const auto old0 = slotValues (rig.p, 0), old1 = slotValues (rig.p, 1), old2 = slotValues (rig.p, 2),
               old3 = slotValues (rig.p, 3);
    const auto before = rig.p.takeParameterSnapshot();
    const int steps = rig.p.getNumUndoSteps();

    chain::moveSlot (rig.p, 0, 2); // old 1 2 3 -> 2 3 1
    EXPECT_EQ (slotValues (rig.p, 0), old1);
    EXPECT_EQ (slotValues (rig.p, 1), old2);
    EXPECT_EQ (slotValues (rig.p, 2), old0);
    EXPECT_EQ (slotValues (rig.p, 3), old3);
    EXPECT_EQ (rig.p.getNumUndoSteps(), steps + 1);

    rig.p.undo();
    EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    rig.p.redo();
    EXPECT_EQ (slotValues (rig.p, 2), old0);

    // Backwards, and the selection follows its chip.
    chain::moveSlot (rig.p, 2, 0);
    EXPECT_EQ (slotValues (rig.p, 0), old0);
    EXPECT_EQ (slotValues (rig.p, 1), old1);
    EXPECT_EQ (chain::selectionAfterMove (0, 0, 2), 2);
    EXPECT_EQ (chain::selectionAfterMove (1, 0, 2), 0);
    EXPECT_EQ (chain::selectionAfterMove (2, 0, 2), 1);
    EXPECT_EQ (chain::selectionAfterMove (3, 0, 2), 3);
    EXPECT_EQ (chain::selectionAfterMove (0, 3, 1), 0);
    EXPECT_EQ (chain::selectionAfterMove (1, 3, 1), 2);
    EXPECT_EQ (chain::selectionAfterMove (3, 3, 1), 1);
}

TEST (ChainEditing, LongMoveKeepsTheOlderHistory)
{
    ChainRig rig (10);
    auto& threshold = parameter (rig.p, "threshold");
    std::vector<float> written;
    for (float v : { 0.2f, 0.4f, 0.6f })
    {
        threshold.beginChangeGesture();
        threshold.setValueNotifyingHost (v);
        threshold.endChangeGesture();
        written.push_back (threshold.getValue());
    }
    const auto before = rig.p.takeParameterSnapshot();
    const int steps = rig.p.getNumUndoSteps();
    ASSERT_EQ (steps, 3);

    // Nine swaps of up to 70 writes each: one step, and nothing older drops out.
    chain::moveSlot (rig.p, 0, 9);
    EXPECT_EQ (rig.p.getNumUndoSteps(), steps + 1);
    rig.p.undo();
    EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    rig.p.undo();
    EXPECT_FLOAT_EQ (threshold.getValue(), written[1]);
}

TEST (ChainEditing, RemoveShiftsLaterSlotsDownAsOneUndoStep)
{
    ChainRig rig (4);
    const auto old0 = slotValues (rig.p, 0), old2 = slotValues (rig.p, 2), old3 = slotValues (rig.p, 3);
    const auto before = rig.p.takeParameterSnapshot();
    const int steps = rig.p.getNumUndoSteps();

    EXPECT_EQ (chain::removeSlot (rig.p, 1), 1); // slot 2 of 4; slot 2 selected afterwards
    EXPECT_EQ (chain::chainSize (rig.p), 3);
    EXPECT_EQ (slotValues (rig.p, 0), old0);
    EXPECT_EQ (slotValues (rig.p, 1), old2);
    EXPECT_EQ (slotValues (rig.p, 2), old3);
    EXPECT_EQ (slotValues (rig.p, 3), old3); // the slot that dropped out keeps its values
    EXPECT_EQ (rig.p.getNumUndoSteps(), steps + 1);

    rig.p.undo();
    EXPECT_EQ (rig.p.takeParameterSnapshot(), before);

    // Removing the last slot selects the new last one; one slot is never removed.
    EXPECT_EQ (chain::removeSlot (rig.p, 3), 2);
    ChainRig single (1);
    const auto singleBefore = single.p.takeParameterSnapshot();
    EXPECT_EQ (chain::removeSlot (single.p, 0), -1);
    EXPECT_EQ (single.p.takeParameterSnapshot(), singleBefore);
}

TEST (ChainEditing, LaneSwitchIsOneUndoStep)
{
    ChainRig rig (4);
    const auto before = rig.p.takeParameterSnapshot();
    const int steps = rig.p.getNumUndoSteps();
    bool parallel = false;
    EXPECT_TRUE (chain::toggleLaneMode (rig.p, &parallel));
    EXPECT_TRUE (parallel);
    EXPECT_TRUE (chain::isParallel (rig.p));
    EXPECT_EQ (rig.p.getNumUndoSteps(), steps + 1);
    rig.p.undo();
    EXPECT_EQ (rig.p.takeParameterSnapshot(), before);
    EXPECT_FALSE (chain::isParallel (rig.p));
}

TEST (ChainEditing, BypassToggleFlipsOnlyThatSlot)
{
    ChainRig rig (3);
    setPlain (rig.p, slotParameterId ("slotBypass", 1), 0.0f);
    const auto other = slotValues (rig.p, 0);
    chain::toggleSlotBypass (rig.p, 1);
    EXPECT_GT (plainOf (rig.p, slotParameterId ("slotBypass", 1)), 0.5f);
    chain::toggleSlotBypass (rig.p, 1);
    EXPECT_LT (plainOf (rig.p, slotParameterId ("slotBypass", 1)), 0.5f);
    EXPECT_EQ (slotValues (rig.p, 0), other);
}
