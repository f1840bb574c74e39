// The slot bindings on the real processor: gestures stay balanced across a rebinding while a
// knob or a DC trim is held, and the OUTPUT knob's own binding while output compensation is on.
#include "WiringFixture.h"

#include "editor/ControlActions.h"
#include "editor/RefreshLogic.h"
#include "editor/SlotBindings.h"

#include <gtest/gtest.h>

using namespace wiringtest;
namespace wiring = brovane::wiring;

namespace
{
// Plays the editor's part around the bindings: it passes the OUTPUT slider's callbacks on with the
// current slot and offers the slot change and the refresh tick as single calls. The constructor's
// body runs after the recorder exists, so even the first attach is recorded.
struct BindingBench
{
    BindingBench()
    {
        auto& out = c.output.slider;
        // The three callbacks read slot when they run, so they follow showSlot without being set
        // again.
        out.onDragStart = [this] { bindings.outputDragStarted (slot); };
        out.onValueChange = [this] { bindings.outputValueChanged (slot); };
        out.onDragEnd = [this] { bindings.outputDragEnded (slot); };
        bindings.attach (0);
    }

    // The editor's rebinding for another slot.
    void showSlot (int s)
    {
        // The order matters: callbacks during detach() still carry the old slot, and callbacks
        // during attach() already carry the new one. Changing slot earlier or later would send a
        // held knob's events to the wrong parameter.
        bindings.detach();
        slot = s;
        bindings.attach (s);
    }

    // What the refresh tick does for the OUTPUT knob.
    void tick()
    {
        // Brings the keys in line with the parameters first, then lets the OUTPUT knob be bound or
        // unbound. A change of outComp made through the parameter reaches both only here.
        brovane::refresh::refreshKeyStates (p.parameters, slot, c.view);
        bindings.refreshOutputBinding (slot);
    }

    // A drag on a slider as the framework reports it: press, then release when reset.
    struct Hold
    {
        Hold (Controls& controls, juce::Slider& s)
            : c (controls)
            , slider (s)
        {
            // The slider counts as held before the drag start is sent, and no longer counts as
            // held when the drag end is sent, so callbacks see the matching mouse answer.
            c.held.insert (&slider);
            drag = std::make_unique<juce::Slider::ScopedDragNotification> (slider);
        }
        ~Hold() { release(); }
        void release()
        {
            // A test may call release() itself and the destructor calls it again; the empty
            // pointer makes the second call do nothing, so a drag ends once.
            if (drag == nullptr)
                return;
            c.held.erase (&slider);
            drag.reset();
        }
        Controls& c;
        juce::Slider& slider;
        std::unique_ptr<juce::Slider::ScopedDragNotification> drag;
    };

    // The order of the members is needed. The bindings work on the processor, the view and the
    // attachments declared above them, and on destruction the recorder and the attachments go
    // before the sliders and the parameters they listen to.
    TarnelCompressorProcessor p;
    Controls c { p.parameters };
    wiring::SlotAttachments attachments;
    wiring::SlotBindings bindings { p.parameters, c.view, attachments, c.state };
    GestureRecorder recorder { p };
    int slot = 0;
};
} // namespace

TEST (SlotBindings, TablesInTheirFixedOrders)
{
    TarnelCompressorProcessor p;
    Controls c { p.parameters };
    const auto table = wiring::knobParameterTable (c.view);
    EXPECT_EQ (table[0].knob, &c.threshold);
    EXPECT_STREQ (table[7].baseId, "distortion");
    // The id and the control have different names here: "distortion" drives the CHARACTER knob.
    EXPECT_EQ (table[7].knob, &c.character);
    EXPECT_STREQ (table[16].baseId, "makeupGainB");
    const auto sliders = wiring::boundSliders (c.view);
    // The DC trims come after the knobs, the last of which was at 16 in the table above.
    EXPECT_EQ (sliders[17].slider, &c.dcTrim.slider);
    EXPECT_STREQ (sliders[18].baseId, "dcThresholdB");
    // Rebinding follows an order of its own: dcThreshold is at 13 here, while its trim is at 17
    // among the sliders.
    EXPECT_STREQ (wiring::rebindOrder()[13], "dcThreshold");
    EXPECT_EQ (wiring::attachmentIndex ("dcThresholdB"), 18);
    // An id without a slider, such as this key's, gives -1, so a caller must check before using
    // the result as an index.
    EXPECT_EQ (wiring::attachmentIndex ("outComp"), -1);
}

TEST (SlotBindings, AttachBindsTheSlotsParameters)
{
    BindingBench b;
    setPlain (b.p, "threshold_s3", -24.0f);
    setPlain (b.p, "dcThreshold_s3", 0.25f);
    // Slots count from 0 but the ids count from 1, so slot 2 uses the suffix _s3; the first slot's
    // ids have no suffix.
    b.showSlot (2);
    EXPECT_EQ (b.bindings.wiredSlot, 2);
    EXPECT_FALSE (b.bindings.rewiring);
    EXPECT_NEAR (b.c.threshold.slider.getValue(), -24.0, 1e-4);
    EXPECT_NEAR (b.c.dcTrim.slider.getValue(), 0.25, 1e-3);
    EXPECT_EQ (b.c.stereoFourWay.getParameterId(), "stereoMode_s3");
    EXPECT_EQ (b.c.audioMode.getParameterId(), "el8Audio_s3");
    for (const auto& a : b.attachments)
        EXPECT_NE (a, nullptr);

    // Moving the knob writes slot 3's parameter only.
    const float slot1 = plain (b.p, "threshold");
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line.
    b.c.threshold.slider.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain (b.p, "threshold_s3"), -12.0f, 1e-4);
    EXPECT_EQ (plain (b.p, "threshold"), slot1);

    b.bindings.detach();
    EXPECT_EQ (b.bindings.wiredSlot, -1);
    // The flag stays set after detach() and is cleared by attach(), so it covers the whole time in
    // which no slot is wired.
    EXPECT_TRUE (b.bindings.rewiring);
    for (const auto& a : b.attachments)
        EXPECT_EQ (a, nullptr);
}

TEST (SlotBindings, HeldControlsMoveTheirGestureToTheNewSlot)
{
    struct Case
    {
        const char* oldId;
        const char* newId;
    };
    for (auto [oldId, newId] : { Case { "threshold", "threshold_s3" }, Case { "dcThreshold", "dcThreshold_s3" } })
    {
        BindingBench b;
        // The casts give both branches one type, so a knob and a trim can go through the same
        // steps.
        juce::Slider& slider = juce::String (oldId) == "threshold" ? (juce::Slider&) b.c.threshold.slider : (juce::Slider&) b.c.dcTrim.slider;
        BindingBench::Hold hold (b.c, slider);
        b.showSlot (2);
        slider.setValue (slider.getValue() + 0.2, juce::sendNotificationSync); // the drag goes on
        hold.release();

        // The old parameter's gesture must end before the new one's begins, although the mouse is
        // never released in between. For the knob that reads b:threshold, e:threshold,
        // b:threshold_s3, e:threshold_s3.
        const std::vector<juce::String> expected { juce::String ("b:") + oldId, juce::String ("e:") + oldId,
                                                   juce::String ("b:") + newId, juce::String ("e:") + newId };
        EXPECT_EQ (b.recorder.gestures(), expected) << oldId;
        // This also fails when there was no write at all, so it shows that the continued drag
        // reached the new slot.
        EXPECT_TRUE (b.recorder.writesInsideGestures (newId)) << oldId;
        EXPECT_TRUE (b.recorder.balanced());
    }
}

TEST (SlotBindings, EveryBeginHasOneEndAfterAnySequence)
{
    BindingBench b;
    // The fixed seed gives the same 400 steps on each run, so a failure can be repeated.
    juce::Random random (22);
    std::vector<juce::Slider*> sliders;
    for (auto s : wiring::boundSliders (b.c.view))
        sliders.push_back (s.slider);
    // Declared after the bench so that drags still open when the test ends are released while
    // their sliders exist.
    std::map<juce::Slider*, std::unique_ptr<BindingBench::Hold>> holds;

    for (int step = 0; step < 400; ++step)
    {
        // Six actions, 0 to 5. Action 5 is a tick, and so are 0 on a slider already held and 4 on
        // one that is not, because they fall through to the last branch.
        const int action = random.nextInt (6);
        auto* s = sliders[(size_t) random.nextInt ((int) sliders.size())];
        if (action == 0 && holds.count (s) == 0)
            holds[s] = std::make_unique<BindingBench::Hold> (b.c, *s);
        else if (action == 1)
            holds.erase (s);
        else if (action == 2)
            b.showSlot (random.nextInt (10));
        else if (action == 3)
        {
            // Output compensation on or off, then a tick.
            param (b.p, "outComp").setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
            // The tick makes the new setting act on the OUTPUT knob's binding, possibly while that
            // knob is held.
            b.tick();
        }
        else if (action == 4 && holds.count (s) > 0)
            s->setValue (s->proportionOfLengthToValue (random.nextDouble()), juce::sendNotificationSync);
        else
            b.tick();
    }
    // Every drag has to end before the check, since a gesture that is still open counts as
    // unbalanced.
    holds.clear();
    EXPECT_TRUE (b.recorder.balanced());
    EXPECT_FALSE (b.bindings.outputGestureOpen);
}

TEST (SlotBindings, OutputCompensation)
{
    BindingBench b;
    auto& out = b.c.output.slider;
    setPlain (b.p, "makeupGain", 6.0f);
    setPlain (b.p, "outputGain", 0.0f);

    b.c.outComp.setToggleState (true, juce::dontSendNotification);
    wiring::toggleOutputCompensation (b.p.parameters, 0, true);
    // Switching on stores the current makeup as the reference. The compensation starts at 6 - 6 =
    // 0, so the knob below still reads 0 and does not jump.
    EXPECT_NEAR (plain (b.p, "outCompRef"), 6.0f, 1e-4);
    b.tick();
    EXPECT_FALSE (b.bindings.outputBound());
    EXPECT_NEAR (out.getValue(), 0.0, 1e-4);

    setPlain (b.p, "makeupGain", 10.0f);
    b.tick();
    // The knob shows output minus the makeup gained since the reference: 0 - (10 - 6) = -4, while
    // the parameter itself stays at 0.
    EXPECT_NEAR (out.getValue(), -4.0, 1e-4);

    // Dragging the effective output to -2 dB writes 2 dB, inside one gesture of the editor's own.
    b.recorder.clear();
    {
        BindingBench::Hold hold (b.c, out);
        out.setValue (-3.0, juce::sendNotificationSync);
        out.setValue (-2.0, juce::sendNotificationSync);
    }
    // The way back adds the compensation: -3 on the knob writes -3 + 4 = 1, then -2 writes -2 + 4
    // = 2.
    EXPECT_NEAR (plain (b.p, "outputGain"), 2.0f, 1e-4);
    EXPECT_EQ (b.recorder.gestures(), (std::vector<juce::String> { "b:outputGain", "e:outputGain" }));
    EXPECT_TRUE (b.recorder.writesInsideGestures ("outputGain"));

    // Off: the output takes the compensation (0 - (10 - 4) = -6) and OUTPUT is bound again.
    setPlain (b.p, "outputGain", 0.0f);
    setPlain (b.p, "outCompRef", 4.0f);
    b.c.outComp.setToggleState (false, juce::dontSendNotification);
    wiring::toggleOutputCompensation (b.p.parameters, 0, false);
    EXPECT_NEAR (plain (b.p, "outputGain"), -6.0f, 1e-4);
    EXPECT_LT (param (b.p, "outComp").getValue(), 0.5f);
    b.tick();
    EXPECT_TRUE (b.bindings.outputBound());
    // The knob showed the same -6 as effective output before the switch, so turning compensation
    // off changes neither the reading nor the level it stands for.
    EXPECT_NEAR (out.getValue(), -6.0, 1e-4);

    // On through the parameter (automation): output 0, makeup 6, reference 2 shows -4 dB, no write.
    setPlain (b.p, "outputGain", 0.0f);
    setPlain (b.p, "makeupGain", 6.0f);
    setPlain (b.p, "outCompRef", 2.0f);
    // Setting the parameter alone does not go through toggleOutputCompensation, so the reference
    // stays at 2. Storing the makeup of 6 instead would show 0 and not 0 - (6 - 2) = -4.
    param (b.p, "outComp").setValueNotifyingHost (1.0f);
    b.recorder.clear();
    b.tick();
    EXPECT_TRUE (b.c.outComp.getToggleState());
    EXPECT_NEAR (out.getValue(), -4.0, 1e-4);
    // Showing the effective value must not write it back, or the compensation would be built into
    // the parameter and counted again at the next tick.
    EXPECT_TRUE (b.recorder.of ("outputGain").empty());
    EXPECT_TRUE (b.recorder.balanced());
}

TEST (SlotBindings, OutputHeldWhenCompensationTurnsOn)
{
    BindingBench b;
    auto& out = b.c.output.slider;
    {
        BindingBench::Hold hold (b.c, out); // the attachment opens the gesture
        param (b.p, "outComp").setValueNotifyingHost (1.0f);
        b.tick(); // unbinds; the editor now holds the gesture
        EXPECT_TRUE (b.bindings.outputGestureOpen);
        out.setValue (3.0, juce::sendNotificationSync);
    }
    EXPECT_FALSE (b.bindings.outputGestureOpen);
    // One begin and one end: the open gesture passes from the attachment to the editor without
    // being closed and opened again.
    EXPECT_EQ (b.recorder.gestures(), (std::vector<juce::String> { "b:outputGain", "e:outputGain" }));
    // Makeup still equals its reference here, so the shown and the written value are the same.
    EXPECT_NEAR (plain (b.p, "outputGain"), 3.0f, 1e-4);
}

TEST (SlotBindings, MapsComeBackAfterBinding)
{
    BindingBench b;
    // The steps are set before the slot changes, because the new attachment gives the slider its
    // parameter's range and would otherwise replace them.
    b.c.arSelect.setSteppedValues ({ 0.0, 1.0, 2.0 }, {});
    b.showSlot (4);
    // The stepped map survives the attachment's range: the knob snaps to the three steps.
    b.c.arSelect.slider.setValue (1.2, juce::dontSendNotification);
    // 1.2 lies nearest to step 1. The slider holds the step itself, so the comparison can be
    // exact.
    EXPECT_DOUBLE_EQ (b.c.arSelect.slider.getValue(), 1.0);
    EXPECT_EQ (b.c.arSelect.getSteppedValues().size(), 3u);
}
