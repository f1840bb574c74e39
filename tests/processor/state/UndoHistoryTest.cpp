// Undo transactions from gestures, undo and redo, the step cap, A/B compare and slot reset.
#include "StateTestSupport.h"

#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// Records the apply counter each time a parameter changes, to see how a bulk change arrives.
class CounterProbe : public juce::AudioProcessorParameter::Listener
{
public:
    // Listens to all parameters and holds a plain reference, so the probe has to be destroyed
    // before the processor. The destructor takes the listeners off again, which lets a test watch
    // a single call by putting the probe in a block of its own.
    explicit CounterProbe (TarnelCompressorProcessor& p)
        : processor (p)
    {
        for (auto* q : processor.getParameters())
            q->addListener (this);
    }
    ~CounterProbe() override
    {
        for (auto* q : processor.getParameters())
            q->removeListener (this);
    }
    // Reads the counter while the change is being delivered. After the call it is back at 0, so
    // this is the only moment at which a bulk change can be told from single ones.
    void parameterValueChanged (int, float) override { counters.push_back (processor.getApplyCounter()); }
    void parameterGestureChanged (int, bool) override {}

    TarnelCompressorProcessor& processor;
    std::vector<int> counters;
};
} // namespace

TEST (UndoHistory, OneDragIsOneStepAndUndoRedoAddNone)
{
    TarnelCompressorProcessor p;
    // The drag writes four values, the first being -25.5, within one gesture. Undo has to return
    // to -30, the value before the gesture, and not to one of those in between.
    drag (p, "threshold", -30.0f, -12.0f);
    ASSERT_EQ (p.getNumUndoSteps(), 1);
    EXPECT_FLOAT_EQ (get (p, "threshold"), -12.0f);

    // A refresh request left from earlier would make the later check pass without undo having
    // asked for one.
    p.clearFullRefreshRequest();
    {
        CounterProbe probe (p);
        p.undo();
        ASSERT_FALSE (probe.counters.empty());
        for (int c : probe.counters)
            EXPECT_EQ (c, 1); // applied as a bulk change
    }
    EXPECT_FLOAT_EQ (get (p, "threshold"), -30.0f);
    EXPECT_EQ (p.getNumUndoSteps(), 0);
    EXPECT_EQ (p.getNumRedoSteps(), 1);
    EXPECT_TRUE (p.isFullRefreshPending());
    EXPECT_EQ (p.getApplyCounter(), 0);

    p.redo();
    EXPECT_FLOAT_EQ (get (p, "threshold"), -12.0f);
    EXPECT_EQ (p.getNumUndoSteps(), 1);
    EXPECT_EQ (p.getNumRedoSteps(), 0);

    // Empty stacks do nothing.
    p.redo();
    p.undo();
    p.undo();
    EXPECT_FLOAT_EQ (get (p, "threshold"), -30.0f);
    EXPECT_EQ (p.getNumRedoSteps(), 1);
}

TEST (UndoHistory, GestureEndingWhereItStartedRecordsNothingAndKeepsRedo)
{
    TarnelCompressorProcessor p;
    drag (p, "ratio", 4.0f, 8.0f);
    p.undo();
    ASSERT_EQ (p.getNumRedoSteps(), 1);

    // What counts is whether the values at the end differ from those at the start, not whether
    // something was written in between. The knee gesture goes to 0.5 and back to its default, and
    // also records nothing.
    drag (p, "ratio", 4.0f, 4.0f);
    auto& knee = param (p, "knee");
    knee.beginChangeGesture();
    knee.setValueNotifyingHost (0.5f);
    knee.setValueNotifyingHost (knee.getDefaultValue());
    knee.endChangeGesture();

    EXPECT_EQ (p.getNumUndoSteps(), 0);
    EXPECT_EQ (p.getNumRedoSteps(), 1);

    // A new step empties the redo stack.
    drag (p, "knee", 0.0f, 0.4f);
    EXPECT_EQ (p.getNumRedoSteps(), 0);
}

// Gestures on two parameters overlap. The step is recorded when the last open gesture ends, so
// closing a while b is still open gives none yet, and the later write to b belongs to the same
// step.
TEST (UndoHistory, NestedGesturesAreOneStepAndStrayEndsAreHarmless)
{
    TarnelCompressorProcessor p;
    auto& a = param (p, "threshold");
    auto& b = param (p, "makeupGain_s2");

    p.endUndoTransaction(); // without a begin: nothing, and the depth stays at 0
    a.beginChangeGesture();
    a.setValueNotifyingHost (0.2f);
    b.beginChangeGesture();
    b.setValueNotifyingHost (0.6f);
    a.endChangeGesture();
    EXPECT_EQ (p.getNumUndoSteps(), 0);
    b.setValueNotifyingHost (0.7f);
    b.endChangeGesture();
    ASSERT_EQ (p.getNumUndoSteps(), 1);

    // One undo has to bring back both parameters, as they share the step.
    p.undo();
    EXPECT_FLOAT_EQ (a.getValue(), a.getDefaultValue());
    EXPECT_FLOAT_EQ (b.getValue(), b.getDefaultValue());
}

TEST (UndoHistory, HistoryKeepsTheLatestHundredSteps)
{
    TarnelCompressorProcessor p;
    auto& threshold = param (p, "threshold_s5");
    // Each gesture moves the threshold on by 1/200 of its range, 0.3 dB, so none ends where it
    // started and all 101 count as steps.
    for (int i = 1; i <= 101; ++i)
    {
        threshold.beginChangeGesture();
        threshold.setValueNotifyingHost ((float) i / 200.0f);
        threshold.endChangeGesture();
    }
    EXPECT_EQ (p.getNumUndoSteps(), 100);

    for (int i = 0; i < 100; ++i)
        p.undo();
    // The first step (from the default to 1/200) was dropped: undo stops at 1/200.
    EXPECT_NEAR (get (p, "threshold_s5"), -59.7f, 1e-4);
    EXPECT_EQ (p.getNumUndoSteps(), 0);
    EXPECT_EQ (p.getNumRedoSteps(), 100);
}

TEST (UndoHistory, SnapshotOfAnotherLengthIsNotApplied)
{
    TarnelCompressorProcessor p;
    set (p, "threshold", -40.0f);
    const auto before = normalisedValues (p);
    // Ten values against 432 parameters: the snapshot is refused as a whole, so not even the first
    // ten are applied.
    p.applyParameterSnapshot (TarnelCompressorProcessor::ParameterSnapshot (10, 0.0f));
    EXPECT_EQ (normalisedValues (p), before);
    EXPECT_EQ (p.getApplyCounter(), 0);
}

TEST (UndoHistory, BulkApplyIsOneStepAndRefreshesOnceAtTheEnd)
{
    TarnelCompressorProcessor p;
    p.clearFullRefreshRequest();
    // Bulk changes can be nested, and the counter holds the depth. Both drags end inside, yet no
    // step appears while the depth is above 0; the outer end records one step for both and
    // requests the refresh.
    p.beginBulkApply();
    p.beginBulkApply();
    EXPECT_EQ (p.getApplyCounter(), 2);
    drag (p, "threshold", -30.0f, -20.0f);
    drag (p, "ratio_s2", 4.0f, 10.0f);
    p.endBulkApply();
    EXPECT_EQ (p.getApplyCounter(), 1);
    EXPECT_EQ (p.getNumUndoSteps(), 0);
    p.endBulkApply();
    EXPECT_EQ (p.getApplyCounter(), 0);
    EXPECT_TRUE (p.isFullRefreshPending());
    EXPECT_EQ (p.getNumUndoSteps(), 1);

    p.endBulkApply(); // unbalanced: the counter never goes below 0
    EXPECT_EQ (p.getApplyCounter(), 0);

    p.undo();
    EXPECT_FLOAT_EQ (get (p, "threshold"), -30.0f);
    EXPECT_FLOAT_EQ (get (p, "ratio_s2"), 4.0f);
}

TEST (UndoHistory, CompareKeepsEachSidesEditsAndNeverTouchesBypass)
{
    TarnelCompressorProcessor p;
    set (p, "threshold", -25.0f);
    const auto sideA = normalisedValues (p);

    // From here the two sides are edited in turn. Each keeps its own values while the other is
    // shown, except for bypass, which stays as it is now on either side.
    p.switchABSide (true); // first visit: B shows the current settings unchanged
    EXPECT_TRUE (p.isShowingSideB());
    EXPECT_EQ (normalisedValues (p), sideA);
    EXPECT_EQ (p.getNumUndoSteps(), 0);

    drag (p, "threshold", -25.0f, -50.0f);
    drag (p, "circuitType_s3", 0.0f, 6.0f);
    const auto sideB = normalisedValues (p);

    set (p, "bypass", 1.0f);
    // The bypass change above went through set, which opens no gesture, so it adds no step and the
    // count can rise only through the switch.
    const int stepsBefore = p.getNumUndoSteps();
    p.switchABSide (false);
    EXPECT_EQ (p.getNumUndoSteps(), stepsBefore + 1); // the switch is one step
    EXPECT_FLOAT_EQ (get (p, "threshold"), -25.0f);
    EXPECT_FLOAT_EQ (get (p, "circuitType_s3"), 0.0f);
    EXPECT_EQ (get (p, "bypass"), 1.0f);
    EXPECT_EQ (p.getApplyCounter(), 0);

    drag (p, "ratio", 4.0f, 2.0f); // an edit on A
    set (p, "bypass", 0.0f);
    p.switchABSide (true);
    EXPECT_FLOAT_EQ (get (p, "threshold"), -50.0f);
    EXPECT_FLOAT_EQ (get (p, "circuitType_s3"), 6.0f);
    // The 2 set on A belongs to A alone, so B still shows the ratio it had when it was left.
    EXPECT_FLOAT_EQ (get (p, "ratio"), 4.0f);
    EXPECT_EQ (get (p, "bypass"), 0.0f);
    // Index 1 is the position of bypass in the parameter order. It is replaced because bypass has
    // changed since the copy was taken; the rest must match exactly. A change in the parameter
    // order has to be followed here.
    auto expectedB = sideB;
    expectedB[1] = param (p, "bypass").getValue();
    EXPECT_EQ (normalisedValues (p), expectedB);

    p.switchABSide (false);
    EXPECT_FLOAT_EQ (get (p, "ratio"), 2.0f);

    // Switching to the side already shown does nothing at all.
    const int steps = p.getNumUndoSteps();
    p.switchABSide (false);
    EXPECT_EQ (p.getNumUndoSteps(), steps);
    EXPECT_FALSE (p.isShowingSideB());
}

TEST (UndoHistory, SlotResetCoversEveryPerSlotParameterAsOneStep)
{
    TarnelCompressorProcessor p;
    // The slot number counts from 0, so 4 means the parameters ending in _s5. With all of them at
    // their defaults there is no difference to record.
    p.resetSlotToDefaults (4);
    EXPECT_EQ (p.getNumUndoSteps(), 0); // already at the defaults

    for (const auto& base : slotParameterBaseIds())
    {
        auto& r = param (p, slotParameterId (base, 4));
        // Picks the end of the range farther from the default, so each parameter really moves and
        // a reset that forgets one is noticed.
        r.setValueNotifyingHost (r.getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }
    // The next slot and a parameter shared by the chain are changed too, to show that the reset
    // stays within its own slot.
    set (p, "threshold_s6", -10.0f);
    set (p, "chainSize", 7);

    p.resetSlotToDefaults (4);
    EXPECT_EQ (p.getNumUndoSteps(), 1);
    for (const auto& base : slotParameterBaseIds())
    {
        auto& r = param (p, slotParameterId (base, 4));
        EXPECT_FLOAT_EQ (r.getValue(), r.getDefaultValue()) << r.paramID;
    }
    EXPECT_FLOAT_EQ (get (p, "threshold_s6"), -10.0f);
    EXPECT_FLOAT_EQ (get (p, "chainSize"), 7.0f);

    p.undo();
    // slotLane_s5 was pushed to the top of its range, which is 6, so undo has to bring back the
    // value from before the reset.
    EXPECT_FLOAT_EQ (get (p, "slotLane_s5"), 6.0f);
}
