// Messages from the controller on a real processor: the write path with its gestures and circuit
// compensation, control moves, faders and chain operations, and the requests answered at once.
#include "FakeController.h"

#include "controls/BridgeEditDepth.h"
#include "controls/FaderLaw.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/ParameterAccess.h"

#include <limits>

using namespace bridgetest;

using namespace paramtest;

namespace
{
juce::var message (std::initializer_list<std::pair<const char*, juce::var>> keys)
{
    return object (keys);
}
} // namespace

TEST (BridgeDispatch, SetClampsIgnoresNonFiniteAndSwitchesCircuitsWithCompensation)
{
    TarnelCompressorProcessor p; // the test HOME keeps this bridge off; messages go in directly
    auto& bridge = *p.getBridge();

    // "v" is a normalised value, so 1.7 is cut to the top of the range, 1.0.
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "threshold" }, { "v", 1.7 } }));
    EXPECT_EQ (parameter (p, "threshold").getValue(), 1.0f);
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "threshold" }, { "v", std::numeric_limits<double>::infinity() } }));
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "threshold" }, { "v", std::numeric_limits<double>::quiet_NaN() } }));
    // JSON has no word for infinity, but a number beyond the range of a double can still turn into
    // one when it is parsed. This takes that route instead of building the value in code.
    bridge.dispatchMessage (juce::JSON::parse ("{\"t\": \"set\", \"id\": \"threshold\", \"v\": 1e999}"));
    EXPECT_EQ (parameter (p, "threshold").getValue(), 1.0f);
    // An unknown id must be dropped without leaving the edit depth raised, which the next check
    // covers.
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "noSuchParameter" }, { "v", 0.5 } }));
    EXPECT_EQ (brovane::bridgeEditDepth.load(), 0);

    // The level difference moves into the slot's gains before the circuit changes; a twin
    // processor shows what the compensation alone does.
    setPlain (p, "threshold_s2", -10.0f);
    // The twin gets the same threshold before the change, so that both processors work out the
    // compensation from the same settings.
    TarnelCompressorProcessor twin;
    setPlain (twin, "threshold_s2", -10.0f);
    // The slot counts from zero here, so slot 1 is the one whose ids end in "_s2".
    twin.setCircuitWithCompensation (1, 3);

    // Nine circuits, 0 to 8, share the normalised range, so 0.375 * 8 selects circuit 3.
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "circuitType_s2" }, { "v", 0.375 } }));
    EXPECT_EQ (plainOf (p, "circuitType_s2"), 3.0f);
    EXPECT_EQ (plainOf (p, "makeupGain_s2"), plainOf (twin, "makeupGain_s2"));
    EXPECT_EQ (plainOf (p, "outputGain_s2"), plainOf (twin, "outputGain_s2"));
    // The twin's first slot was not touched and stands for the gains before compensation. At least
    // one gain must differ from it, or the equalities above would only compare two unchanged
    // values.
    EXPECT_TRUE (plainOf (p, "makeupGain_s2") != plainOf (twin, "makeupGain") || plainOf (p, "outputGain_s2") != plainOf (twin, "outputGain"));

    // 0.4375 * 8 is 3.5, halfway between two circuits, and goes up to 4.
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "circuitType_s2" }, { "v", 0.4375 } }));
    EXPECT_EQ (plainOf (p, "circuitType_s2"), 4.0f);
    EXPECT_EQ (brovane::bridgeEditDepth.load(), 0);
}

TEST (BridgeDispatch, ControlMovesFadersAndChainOperations)
{
    // One message on a fresh processor: setUp prepares it, the JSON text is parsed and dispatched,
    // and check reads the outcome.
    struct Case
    {
        const char* name;
        std::function<void (TarnelCompressorProcessor&)> setUp;
        juce::String message;
        std::function<void (TarnelCompressorProcessor&)> check;
    };

    // Nudges move the control's position by 0.01 per unit, or 0.0025 when fine: four fine units
    // take mix from 0.5 to 0.51. On an inverted control the value goes the other way, so one unit
    // on the KV-670 threshold lowers it by 0.01 of its 60 dB, from -30 to -30.6. A detent moves a
    // knob by 0.05 even when fine is set, and a stepped control by whole steps, stopping at either
    // end. Messages with a role and no id act on the focused slot.
    const Case cases[] = {
        { "KV-670 threshold nudge", [] (auto& p) { setPlain (p, "circuitType", 6.0f); setPlain (p, "threshold", -30.0f); },
          R"({"t": "nudge", "role": "threshold", "delta": 1})",
          [] (auto& p) { EXPECT_NEAR (plainOf (p, "threshold"), -30.6f, 0.01f); } },
        { "fine nudge moves a quarter step", [] (auto& p) { setPlain (p, "mix", 0.5f); },
          R"({"t": "nudge", "role": "mix", "delta": 4, "fine": true})",
          [] (auto& p) { EXPECT_NEAR (parameter (p, "mix").getValue(), 0.51f, 1.0e-4f); } },
        { "another slot's id uses steps of 0.01", [] (auto& p) { setPlain (p, "mix_s3", 0.5f); },
          R"({"t": "nudge", "id": "mix_s3", "delta": -2})",
          [] (auto& p) { EXPECT_NEAR (parameter (p, "mix_s3").getValue(), 0.48f, 1.0e-4f); } },
        { "switch with delta 0 stays", [] (auto&) {}, R"({"t": "nudge", "role": "bypass", "delta": 0})",
          [] (auto& p) { EXPECT_EQ (plainOf (p, "slotBypass"), 0.0f); } },
        { "switch toggles", [] (auto&) {}, R"({"t": "nudge", "role": "bypass", "delta": -1})",
          [] (auto& p) { EXPECT_EQ (plainOf (p, "slotBypass"), 1.0f); } },
        { "step stops at the last step", [] (auto& p) { setPlain (p, "circuitType", 3.0f); setPlain (p, "ratio", 12.0f); },
          R"({"t": "step", "role": "ratio", "detents": 3})", [] (auto& p) { EXPECT_EQ (plainOf (p, "ratio"), 40.0f); } },
        { "a move smaller than the interval still moves one interval", [] (auto& p) {
             setPlain (p, "circuitType", 1.0f);
             // A fine unit of 0.0025 is too little to reach the next legal ratio, and snapping
             // would put the value back at 1.0. The move is widened to one interval, 0.1, so the
             // knob cannot get stuck.
             setPlain (p, "ratio", 1.0f); },
          R"({"t": "nudge", "role": "ratio", "delta": 1, "fine": true})", [] (auto& p) { EXPECT_NEAR (plainOf (p, "ratio"), 1.1f, 1.0e-4f); } },
        { "huge detents are clamped", [] (auto& p) { setPlain (p, "circuitType", 3.0f); setPlain (p, "ratio", 12.0f); },
          R"({"t": "step", "role": "ratio", "detents": -1e12})", [] (auto& p) { EXPECT_EQ (plainOf (p, "ratio"), 4.0f); } },
        { "non-finite detents do nothing", [] (auto& p) { setPlain (p, "circuitType", 3.0f); setPlain (p, "ratio", 12.0f); },
          R"({"t": "step", "role": "ratio", "detents": 1e999})", [] (auto& p) { EXPECT_EQ (plainOf (p, "ratio"), 12.0f); } },
        { "step on a knob moves 0.05", [] (auto& p) { setPlain (p, "mix", 0.5f); },
          R"({"t": "step", "role": "mix", "detents": 1, "fine": true})",
          [] (auto& p) { EXPECT_NEAR (parameter (p, "mix").getValue(), 0.55f, 1.0e-4f); } },
        { "step on the circuit", [] (auto& p) { setPlain (p, "threshold", -10.0f); },
          R"({"t": "step", "role": "circuit", "detents": 3})",
          [] (auto& p) {
              // Three detents from circuit 0 reach circuit 3.
              EXPECT_EQ (plainOf (p, "circuitType"), 3.0f);
              // Stepping the circuit must go through the same compensation as a set message, so
              // the gains are compared with a direct call on a twin that has the same threshold.
              TarnelCompressorProcessor twin;
              setPlain (twin, "threshold", -10.0f);
              twin.setCircuitWithCompensation (0, 3);
              EXPECT_EQ (plainOf (p, "makeupGain"), plainOf (twin, "makeupGain"));
              EXPECT_EQ (plainOf (p, "outputGain"), plainOf (twin, "outputGain"));
          } },
        { "add in parallel takes the free lane", [] (auto& p) {
              setPlain (p, "chainSize", 3.0f);
              setPlain (p, "slotLane", 1.0f);
              setPlain (p, "slotLane_s2", 2.0f);
              // Lanes 1, 2 and 4 are taken, which leaves a gap at 3. The new slot must fill the
              // gap, not go on after the highest lane.
              setPlain (p, "slotLane_s3", 4.0f);
              // Leaves an old value in a slot that is not in the chain yet, so the check can tell
              // whether adding resets the slot to its defaults.
              setPlain (p, "threshold_s4", -50.0f); },
          R"({"t": "chain", "op": "add"})",
          [] (auto& p) {
              EXPECT_EQ (p.getChainSize(), 4);
              EXPECT_EQ (plainOf (p, "slotLane_s4"), 3.0f);
              // The focus moves to the new slot: the fourth, counted from zero.
              EXPECT_EQ (p.focusedSlot.load(), 3);
              // getDefaultValue is normalised, so it is converted to a plain value before it is
              // compared with plainOf.
              EXPECT_EQ (plainOf (p, "threshold_s4"), parameter (p, "threshold_s4").convertFrom0to1 (parameter (p, "threshold_s4").getDefaultValue()));
          } },
        { "add at ten slots does nothing", [] (auto& p) { setPlain (p, "chainSize", 10.0f); },
          R"({"t": "chain", "op": "add"})",
          [] (auto& p) { EXPECT_EQ (p.getChainSize(), 10); } },
        { "toggle of eight in series", [] (auto& p) { setPlain (p, "chainSize", 8.0f); },
          R"({"t": "chain", "op": "toggle"})",
          [] (auto& p) {
              // A section has six branches at most, so the first six slots get lanes 1 to 6 and
              // the last two stay in series at lane 0.
              for (int s = 0; s < 8; ++s)
                  EXPECT_EQ (plainOf (p, slotParameterId ("slotLane", s)), s < 6 ? (float) (s + 1) : 0.0f) << s;
          } },
        { "mode series", [] (auto& p) { setPlain (p, "chainSize", 2.0f); setPlain (p, "slotLane", 1.0f); setPlain (p, "slotLane_s2", 2.0f); },
          R"({"t": "chain", "op": "mode", "parallel": false})",
          [] (auto& p) { EXPECT_EQ (plainOf (p, "slotLane"), 0.0f); EXPECT_EQ (plainOf (p, "slotLane_s2"), 0.0f); } },
        { "drive fader position", [] (auto&) {}, R"({"t": "fader", "id": "sectionDrive1", "pos": 0.75})",
          [] (auto& p) { EXPECT_NEAR (parameter (p, "sectionDrive1").getValue(), 0.75f, 1.0e-3f); } },
        { "dry fader position", [] (auto&) {}, R"({"t": "fader", "id": "sectionDry1", "pos": 0.8})",
          [] (auto& p) { EXPECT_NEAR (parameter (p, "sectionDry1").getValue(), brovane::faderFractionToGain (0.8f) / 2.0f, 1.0e-3f); } },
        { "send fader fine delta", [] (auto& p) { parameter (p, "sectionSend1_2").setValueNotifyingHost (0.5f); },
          R"({"t": "fader", "id": "sectionSend1_2", "delta": 2, "fine": true})",
          [] (auto& p) { EXPECT_NEAR (parameter (p, "sectionSend1_2").getValue(), 0.505f, 1.0e-3f); } },
        { "slot beyond the chain is limited", [] (auto&) {}, R"({"t": "slot", "n": 1e12})",
          [] (auto& p) { EXPECT_EQ (p.focusedSlot.load(), 9); } },
        { "slot that is not a number is ignored", [] (auto& p) { p.focusedSlot.store (2); },
          R"({"t": "slot", "n": -1e999})",
          [] (auto& p) { EXPECT_EQ (p.focusedSlot.load(), 2); } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps chain size, focus and circuit from carrying over
        // into the next.
        TarnelCompressorProcessor p;
        c.setUp (p);
        const auto m = juce::JSON::parse (c.message);
        // Catches a typing error in the raw JSON, which would otherwise look like a message that
        // was ignored.
        ASSERT_TRUE (m.isObject()) << c.name;
        p.getBridge()->dispatchMessage (m);
        // The check functions know nothing of the case, so the trace adds its name to failures
        // reported inside them.
        SCOPED_TRACE (c.name);
        c.check (p);
        EXPECT_EQ (brovane::bridgeEditDepth.load(), 0);
    }
}

// Sends eight messages of which four are answered: panel?, mixer?, knob? and ping. The other four
// queue no line by the time the call returns; state? and meters only set flags.
TEST (BridgeDispatch, RequestsAnsweredAtOnce)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    // Lines may already be queued when the processor has been made, so the answers are counted and
    // indexed from here.
    const auto before = bridge.getQueuedLineCount();

    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "panel?", "slot": 99})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "mixer?"})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "knob?", "role": "threshold", "pos": 0.5})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "ping"})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "mixer", "op": "toggle"})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "welcome"})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "state?"})"));
    bridge.dispatchMessage (juce::JSON::parse (R"({"t": "meters", "on": true})"));

    const auto lines = bridge.getQueuedLines();
    ASSERT_EQ (lines.size(), (int) before + 4);
    // Slot 99 is limited to the last of the ten slots, 9, and answered instead of refused.
    EXPECT_EQ ((int) parse (lines[(int) before])["slot"], 9);
    EXPECT_EQ (parse (lines[(int) before + 1])["t"].toString(), juce::String ("mixer"));
    const auto knob = parse (lines[(int) before + 2]);
    // No editor is open in this test, so the request is still answered, but with an error and "ok"
    // false. That way a controller does not wait for a reply in vain.
    EXPECT_EQ (knob["error"].toString(), juce::String ("editor closed"));
    EXPECT_TRUE ((bool) knob["exact"]);
    EXPECT_FALSE ((bool) knob["ok"]);
    EXPECT_EQ (parse (lines[(int) before + 3])["t"].toString(), juce::String ("pong"));
    // state? only marks the state as due, which is why no state line is among the four answers.
    EXPECT_TRUE (bridge.stateDirty.load());
    EXPECT_TRUE (bridge.metersOn.load());
}

// Checks the cut on the two ways a label can come in, a message and a restored state, with lengths
// at the limit and far above it.
TEST (BridgeDispatch, ALabelKeepsItsFirst256Characters)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    // Dispatching is synchronous here, so the label can be read back as soon as the call returns.
    const auto labelOf = [&] (const juce::String& text) {
        bridge.dispatchMessage (object ({ { "t", "label" }, { "label", text } }));
        return bridge.getLabel();
    };

    // Exactly at the limit, nothing may be lost.
    const juce::String exact = juce::String::repeatedString ("b", 256);
    EXPECT_EQ (labelOf (exact), exact);
    // The bridge sends the label back as its newest queued line, so a controller learns what was
    // really kept.
    const auto echoed = parse (bridge.getQueuedLines()[bridge.getQueuedLines().size() - 1]);
    EXPECT_EQ (echoed["label"].toString(), exact);

    EXPECT_EQ (labelOf (juce::String::repeatedString ("a", 500000)), juce::String::repeatedString ("a", 256));
    // The echo has to carry the cut label, not the half million characters that came in.
    EXPECT_EQ (parse (bridge.getQueuedLines()[bridge.getQueuedLines().size() - 1])["label"].toString().length(), 256);

    // Characters, not bytes: 300 two-byte letters keep 256 whole ones.
    const auto accented = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 300);
    EXPECT_EQ (labelOf (accented), accented.substring (0, 256));
    // 256 letters of two bytes each make 512 bytes; a cut by bytes would have kept only 128
    // letters.
    EXPECT_EQ (bridge.getLabel().getNumBytesAsUTF8(), 512u);

    // A saved state that holds a longer label (as one written before the cut) loads it cut.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    // The saved state is XML in a binary wrapper, so it is unpacked, given a label of 1000
    // characters and packed again before another processor loads it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("bridgeLabel", juce::String::repeatedString ("c", 1000));
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    TarnelCompressorProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getBridge()->getLabel(), juce::String::repeatedString ("c", 256));
}

// Sets that follow each other closely belong to one gesture and one undo step. The gesture's end
// is timed from the last set, not from the first.
TEST (BridgeDispatch, RepeatedSetsKeepOneGestureThatEndsAfterThreeHundredMilliseconds)
{
    FakeController controller;
    // The settings must be in place before the processor is made, since its bridge otherwise stays
    // off in the test environment.
    controller.writeSettings();
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    ASSERT_TRUE (controller.waitForHandshake());
    ASSERT_TRUE (pumpUntil ([&] { return bridge.connected.load(); }));
    const int undoBefore = p.getNumUndoSteps();

    juce::uint32 lastSet = 0;
    for (int i = 0; i < 6; ++i)
    {
        // The sets come about 100 ms apart, within the 300 ms, and keep the gesture open. The last
        // one is some 500 ms after the first, when a gesture timed from its start would already be
        // over.
        bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "threshold" }, { "v", 0.3 + 0.05 * i } }));
        lastSet = juce::Time::getMillisecondCounter();
        EXPECT_EQ (bridge.getOpenGestureCount(), 1);
        // Pumping the message loop lets the bridge's timer run between the sets, so it has the
        // chance to close the gesture too early.
        pump (100);
    }
    ASSERT_TRUE (pumpUntil ([&] { return bridge.getOpenGestureCount() == 0; },
                            2000));
    const int closedAfter = (int) (juce::Time::getMillisecondCounter() - lastSet);
    // The lower bound shows that the last set restarted the wait, and the upper one that the
    // gesture does not stay open much longer.
    EXPECT_GE (closedAfter, 300);
    EXPECT_LE (closedAfter, 333 + 50); // one 33 ms tick, and some room for a loaded machine
    // A single step more for six sets: had the gesture closed and opened again in between, there
    // would be several.
    EXPECT_EQ (p.getNumUndoSteps(), undoBefore + 1);
    EXPECT_EQ (brovane::bridgeEditDepth.load(), 0);

    // A controller write and then a host change before the next flush: both lines say "bridge".
    const int from = controller->getLineCount();
    bridge.dispatchMessage (message ({ { "t", "set" }, { "id", "mix" }, { "v", 0.25 } }));
    // Comes straight after the set with no pumping in between, so both changes are waiting when
    // the next flush runs.
    parameter (p, "knee").setValueNotifyingHost (0.75f);
    ASSERT_GE (controller->waitForType ("param", 2000, from), 0);
    // Leaves time for further lines, so that the exact count below would notice a parameter sent
    // twice.
    pump (100);
    int seen = 0;
    // Goes through all lines received. Neither mix nor knee was changed earlier in this test, so
    // two matches mean one line for each.
    for (const auto& line : controller->getLines())
        if (line.message["t"].toString() == "param" && line.connection == 1 && (line.message["id"] == "mix" || line.message["id"] == "knee"))
        {
            ++seen;
            EXPECT_EQ (line.message["src"].toString(), juce::String ("bridge")) << line.text;
        }
    EXPECT_EQ (seen, 2);
}

// The change travels over the real link this time, and the test looks for the param, ui and panel
// lines that tell a controller about the new circuit.
TEST (BridgeDispatch, CircuitChangeSendsParamThenStructureAndMixer)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller.waitForHandshake());
    // Lets lines left over from the start of the link arrive before the mark is taken, so they are
    // not mistaken for answers to the change.
    pump (100);
    const int from = controller->getLineCount();

    // 0.75 * 8 is 6, the KV-670, which the ui and panel lines must name.
    controller.send (message ({ { "t", "set" }, { "id", "circuitType" }, { "v", 0.75 } }));
    juce::ignoreUnused (controller->waitForType ("mixer", 2000, from));
    ASSERT_GE (controller->waitForType ("panel", 2000, from), 0);
    {
        brovane::ctl::ReceivedLine ui;
        // This wait uses the same starting mark as the others, so a line that came in during an
        // earlier wait still counts.
        ASSERT_GE (controller->waitForType ("ui", 2000, from, &ui), 0);
        EXPECT_EQ ((int) ui.message["slots"][0]["circuit"], 6);
        EXPECT_EQ (ui.message["slots"][0]["name"].toString(), juce::String ("KV-670"));
        brovane::ctl::ReceivedLine param;
        ASSERT_GE (controller->waitForType ("param", 2000, from, &param), 0);
        EXPECT_EQ (controller.last ("panel")["circuitName"].toString(), juce::String ("KV-670"));
    }
}
