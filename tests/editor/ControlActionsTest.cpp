// The editor's actions on the real processor: gesture writes of the switch pairs, LINK's copy
// of side A before it unlinks, a circuit change as one undo step, the RATIO knob's
// all-buttons-in rule and side B driving side A inside a gesture of A's own.
#include "WiringFixture.h"

#include "editor/CircuitFaceSetup.h"
#include "editor/ControlActions.h"
#include "editor/ParameterWrites.h"
#include "editor/RefreshLogic.h"
#include "editor/SlotBindings.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace wiringtest;
namespace wiring = brovane::wiring;

namespace
{
// The key's own toggle, as a click with clicking-toggles-state leaves it.
void click (juce::Button& b)
{
    // Flips the key without notification, so no click handler runs; each test calls the action
    // itself afterwards, in the order a real click would produce.
    b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
}
} // namespace

// The actions write the parameter and may leave a key dark; refreshKeyStates then lights the keys
// from the parameter. Both halves are checked separately, so a key that is off between click and
// tick is expected.
TEST (ControlActions, IntExtAndCompLimitWriteTheirValueAndTheTickShowsIt)
{
    TarnelCompressorProcessor p;
    Controls c { p.parameters };
    c.scInt.setToggleState (true, juce::dontSendNotification);
    GestureRecorder recorder (p);

    click (c.scInt); // INT while INT is on: the key goes off, scExternal is written 0
    wiring::chooseSidechainSource (p.parameters, 0, c.view, false);
    EXPECT_FALSE (c.scInt.getToggleState());
    // The gesture is recorded although INT was already the chosen source: choosing the active side
    // again still writes.
    EXPECT_EQ (recorder.gestures(), (std::vector<juce::String> { "b:scExternal", "e:scExternal" }));
    EXPECT_EQ (param (p, "scExternal").getValue(), 0.0f);
    brovane::refresh::refreshKeyStates (p.parameters, 0, c.view);
    EXPECT_TRUE (c.scInt.getToggleState());
    EXPECT_FALSE (c.scExt.getToggleState());

    click (c.scExt);
    wiring::chooseSidechainSource (p.parameters, 0, c.view, true);
    EXPECT_FALSE (c.scInt.getToggleState());
    EXPECT_EQ (param (p, "scExternal").getValue(), 1.0f);

    // COMP / LIMIT on a slot whose optoMode a preset or automation set to 1: LIMIT lit by the tick.
    param (p, "optoMode").setValueNotifyingHost (1.0f);
    brovane::refresh::refreshKeyStates (p.parameters, 0, c.view);
    EXPECT_TRUE (c.limit.getToggleState());
    EXPECT_FALSE (c.comp.getToggleState());
    click (c.comp);
    wiring::chooseOptoMode (p.parameters, 0, c.view, false);
    EXPECT_FALSE (c.limit.getToggleState());
    EXPECT_EQ (param (p, "optoMode").getValue(), 0.0f);
    EXPECT_TRUE (recorder.balanced());
}

// Slot index 1 addresses the parameters with the suffix _s2, while slot 0's ids have none.
TEST (ControlActions, SwitchesBypassAndMissingParameters)
{
    TarnelCompressorProcessor p;
    wiring::writeAutoGain (p.parameters, 1, true);
    // Auto gain's "on" is 0.5 in normalised terms, not 1.0 as for a plain two-state switch such as
    // autoRelease below. Writing it as an ordinary switch would select a different setting.
    EXPECT_NEAR (param (p, "autoGain_s2").getValue(), 0.5f, 1e-6);
    wiring::writeSwitch (p.parameters, 1, "autoRelease", true);
    EXPECT_EQ (param (p, "autoRelease_s2").getValue(), 1.0f);

    const float bypass = param (p, "bypass").getValue();
    wiring::toggleBypass (p.parameters);
    EXPECT_NE (param (p, "bypass").getValue() > 0.5f, bypass > 0.5f);
    wiring::toggleBypass (p.parameters);
    EXPECT_EQ (param (p, "bypass").getValue() > 0.5f, bypass > 0.5f);

    // An id the tree lacks writes nothing and reports it.
    GestureRecorder recorder (p);
    EXPECT_FALSE (wiring::gestureWrite (p.parameters, "noSuchControl", 0, 1.0f));
    EXPECT_FALSE (wiring::gestureWritePlain (nullptr, 3.0));
    brovane::faces::copyParameterAToB (p.parameters, 0, "threshold", "noSuchControlB");
    // Not even a gesture begin may be recorded: the parameter lookup has to come before the
    // gesture opens.
    EXPECT_TRUE (recorder.events.empty());
}

// The four side A values are set first so that the copies have something to carry over, and the
// recorder starts after this setup to keep it out of the expected list.
TEST (ControlActions, UnlinkingCopiesSideAFirst)
{
    TarnelCompressorProcessor p;
    Controls c { p.parameters };
    setPlain (p, "threshold", -40.0f);
    setPlain (p, "timeConstant", 3.0f);
    setPlain (p, "makeupGain", 5.0f);
    setPlain (p, "dcThreshold", 0.7f);
    param (p, "ctrlLink").setValueNotifyingHost (1.0f);
    GestureRecorder recorder (p);

    c.link.setToggleState (true, juce::dontSendNotification);
    click (c.link); // off: unlink
    wiring::linkClicked (p.parameters, 0, c.view);
    // The order is the point: the four B parameters take A's values while the link is still on,
    // and ctrlLink drops last. Side B therefore never sounds or shows its old values after
    // unlinking.
    EXPECT_EQ (recorder.gestures(), (std::vector<juce::String> { "b:thresholdB", "e:thresholdB", "b:timeConstantB", "e:timeConstantB",
                                                                 "b:makeupGainB", "e:makeupGainB", "b:dcThresholdB", "e:dcThresholdB",
                                                                 "b:ctrlLink", "e:ctrlLink" }));
    // Normalised values are compared exactly, because the copy must not lose anything on its way
    // from A to B.
    for (auto [a, b] : { std::pair { "threshold", "thresholdB" }, { "timeConstant", "timeConstantB" }, { "makeupGain", "makeupGainB" }, { "dcThreshold", "dcThresholdB" } })
        EXPECT_EQ (param (p, b).getValue(), param (p, a).getValue()) << b;
    EXPECT_EQ (param (p, "ctrlLink").getValue(), 0.0f);
    EXPECT_EQ (c.thresholdB.getCaption(), "THRESHOLD R");

    // Linking copies nothing.
    recorder.clear();
    click (c.link);
    wiring::linkClicked (p.parameters, 0, c.view);
    EXPECT_EQ (recorder.gestures(), (std::vector<juce::String> { "b:ctrlLink", "e:ctrlLink" }));
}

TEST (ControlActions, ChoosingKV670IsOneUndoStep)
{
    TarnelCompressorProcessor p;
    param (p, "circuitType").setValueNotifyingHost (3.0f / 8.0f);
    setPlain (p, "threshold", -40.0f); // a FET input level that the compensation moves
    const auto before = p.takeParameterSnapshot();
    const int steps = p.getNumUndoSteps();

    int rebuilt = 0;
    // The callback stands in for the editor's face rebuild; it has to run exactly once within the
    // change.
    wiring::chooseCircuit (p, 0, 6, [&] { ++rebuilt; });
    EXPECT_EQ (rebuilt, 1);
    EXPECT_FLOAT_EQ (param (p, "circuitType").getValue(), 0.75f);
    EXPECT_EQ (p.getNumUndoSteps(), steps + 1);
    const auto after = p.takeParameterSnapshot();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    // The circuit alone would change one parameter. At least two prove that the level compensation
    // ran too, and the single undo step above then has to cover both.
    EXPECT_GE (changed, 2) << "the circuit and its level compensation";

    p.undo();
    // Compares the whole snapshot, so one undo must restore the compensated values together with
    // the circuit.
    EXPECT_EQ (p.takeParameterSnapshot(), before);

    // The transaction ends also when rebuilding the face fails.
    EXPECT_THROW (wiring::chooseCircuit (p, 0, 2, [] { throw std::runtime_error ("face"); }), std::runtime_error);
    // Counted after the exception, so whatever the failed change added is already included. If its
    // transaction were still open, the mix write below would join it and the count would not rise
    // by one.
    const int afterThrow = p.getNumUndoSteps();
    wiring::gestureWrite (p.parameters, "mix", 0, 0.25f);
    EXPECT_EQ (p.getNumUndoSteps(), afterThrow + 1);
}

TEST (ControlActions, RatioKnobRuleOnTheFetCircuits)
{
    TarnelCompressorProcessor p;
    wiring::ratioKnobRule (p.parameters, 0, 3, 40.0);
    EXPECT_EQ (param (p, "allButtonsIn").getValue(), 1.0f);
    GestureRecorder recorder (p);
    wiring::ratioKnobRule (p.parameters, 0, 3, 39.0); // still all in: no write
    EXPECT_TRUE (recorder.events.empty());
    // 38.4 lies just below the 38.5 that ratioFet reads as ALL, so the rule releases the buttons
    // here.
    wiring::ratioKnobRule (p.parameters, 0, 4, 38.4);
    EXPECT_EQ (param (p, "allButtonsIn").getValue(), 0.0f);
    recorder.clear();
    // allButtonsIn is 0 at this point, so applying the rule at 40.0 on one of these circuits would
    // have to write 1 and would show in the recorder.
    for (int other : { 0, 1, 2, 5, 6, 7, 8 })
        wiring::ratioKnobRule (p.parameters, 0, other, 40.0);
    EXPECT_TRUE (recorder.events.empty());
}

TEST (ControlActions, LinkedSideBWritesSideAInsideItsOwnGesture)
{
    TarnelCompressorProcessor p;
    Controls c { p.parameters };
    wiring::SlotAttachments attachments;
    wiring::SlotBindings bindings (p.parameters, c.view, attachments, c.state);
    bindings.attach (0);
    // Only the key is switched, without notification. LinkedSideB asks the key through its
    // callback, so the ctrlLink parameter need not change here.
    c.link.setToggleState (true, juce::dontSendNotification);

    // The link gets its state through callbacks, so the slot, the LINK key, the rewiring flag and
    // the held mouse are read at the moment they are needed, not when it is built.
    wiring::LinkedSideB link ({ p.parameters, [] { return 0; }, [&] { return c.link.getToggleState(); },
                                [&] { return bindings.rewiring; }, [&] (const juce::Slider& s) { return c.view.isMouseDownOn (s); } },
                              c.threshold.slider, c.thresholdB.slider, "threshold");
    auto& b = c.thresholdB.slider;
    b.onDragStart = [&] { link.dragStarted(); };
    b.onValueChange = [&] { link.valueChanged(); };
    b.onDragEnd = [&] { link.dragEnded(); };

    GestureRecorder recorder (p);
    {
        c.held.insert (&b);
        // Sends the drag start now and the drag end when the scope closes. The held entry is
        // removed before that, so dragEnded runs with the mouse already released, as after a real
        // drag.
        juce::Slider::ScopedDragNotification drag (b);
        b.setValue (-35.0, juce::sendNotificationSync);
        // A second move in the same drag; both must fall into the one gesture on side A that is
        // counted below.
        b.setValue (-42.0, juce::sendNotificationSync);
        c.held.erase (&b);
    }
    EXPECT_NEAR (plain (p, "threshold"), -42.0f, 1e-3);
    EXPECT_NEAR (plain (p, "thresholdB"), -42.0f, 1e-3);
    EXPECT_TRUE (recorder.writesInsideGestures ("threshold"));
    EXPECT_TRUE (recorder.writesInsideGestures ("thresholdB"));
    int aGestures = 0;
    for (auto& e : recorder.of ("threshold"))
        aGestures += e.kind == 'b' ? 1 : 0;
    EXPECT_EQ (aGestures, 1);
    EXPECT_TRUE (recorder.balanced());
    // A gesture left open would keep the host treating side A as touched after the drag is over.
    EXPECT_FALSE (link.gestureOpen());

    // Unlinked, side B moves alone.
    c.link.setToggleState (false, juce::dontSendNotification);
    recorder.clear();
    {
        c.held.insert (&b);
        juce::Slider::ScopedDragNotification drag (b);
        b.setValue (-20.0, juce::sendNotificationSync);
        c.held.erase (&b);
    }
    EXPECT_TRUE (recorder.of ("threshold").empty());
    EXPECT_NEAR (plain (p, "thresholdB"), -20.0f, 1e-3);
}
