// The controller's art requests through a real processor's bridge and the stand-in controller:
// every reply read back from the line it arrived on, its pictures decoded from Base64 and
// measured; knob strips through the encoder pool, its bounds, a stop with jobs pending and a
// strip finished after a disconnect.
#include "FakeController.h"
#include "bridge/art/ArtReplyProbes.h"

#include "bridge/BridgeEditorHooks.h"
#include "controls/LabeledKnob.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/CircuitSkin.h"
#include "skin/KeyLabelSettings.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace bridgetest;
using arttest::decodeBytes;
using arttest::decodeImage;
using arttest::request;

namespace
{
// An editor's side of the knob export: one laid-out knob for "threshold".
struct KnobLender : brovane::BridgeEditorHooks
{
    // Declared before the knob so that it is destroyed after it; the knob keeps a pointer to it
    // while it lives.
    BrovaneLookAndFeel lookAndFeel;
    LabeledKnob knob { "THRESHOLD", " dB" };
    int circuit = 4;
    // Counts the calls of exportKnobArt, which lets a test show that a request was refused without
    // asking the editor.
    int lent = 0;

    KnobLender()
    {
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSkin (brovane::circuitSkin (circuit));
        knob.setBounds (0, 0, 180, 210);
        knob.setKnobSize (86.0f);
        knob.slider.setRange (-40.0, 0.0);
        // A value inside the range and away from both ends. Drawing a strip shows the knob at
        // other positions, so the tests compare against -12 afterwards to see that it was left as
        // it was.
        knob.slider.setValue (-12.0, juce::dontSendNotification);
    }
    // JUCE expects a look-and-feel to have no users left when it is destroyed, so the knob lets go
    // of it first.
    ~KnobLender() override { knob.setLookAndFeel (nullptr); }

    bool isMixerWindowShowing() const override { return false; }
    void showMixerWindow (bool) override {}

    // Lends a plain pointer to the knob, which stays owned by this struct, so a KnobLender has to
    // live as long as a strip is being drawn from it. Roles other than "threshold" get a null knob
    // but still count as a call.
    brovane::KnobArtSource exportKnobArt (const juce::String& role) override
    {
        ++lent;
        brovane::KnobArtSource source;
        source.knob = role == "threshold" ? &knob : nullptr;
        source.circuit = circuit;
        source.knobOnGrid = { 400, 300, 180, 210 };
        return source;
    }
};

class BridgeArt : public ::testing::Test
{
protected:
    // The order matters: timings and controller settings are in place before the processor is
    // built, because its bridge connects from them. Waiting for the handshake means each test body
    // starts on an open connection.
    BridgeArt()
    {
        // Fast, but a lost connection stays lost long enough to be seen.
        auto timings = ControllerBridge::Timings().scaled (0.1);
        timings.firstBackoff = 1000;
        ControllerBridge::defaultTimings() = timings;
        controller.writeSettings();
        processor = std::make_unique<TarnelCompressorProcessor>();
        EXPECT_TRUE (controller.waitForHandshake());
    }

    ~BridgeArt() override
    {
        // The processor goes first, while the controller it talks to still exists. The default
        // timings are shared by the whole process, so they are put back for whatever test runs
        // next.
        processor.reset();
        ControllerBridge::defaultTimings() = ControllerBridge::Timings();
    }

    ControllerBridge& bridge() { return *processor->getBridge(); }

    // Sends one request and returns the next reply of the type (undefined after the time-out).
    juce::var ask (const juce::String& json, const juce::String& replyType)
    {
        // Taken before sending, so that an earlier reply of the same type cannot be mistaken for
        // this one.
        const int from = controller->getLineCount();
        EXPECT_TRUE (controller->sendLine (json));
        brovane::ctl::ReceivedLine line;
        return controller->waitForType (replyType, 10000, from, &line) >= 0 ? line.message : juce::var();
    }

    // Connection 0 counts over all connections; otherwise only lines that arrived on that one
    // count, where 2 is the connection opened after the first was closed.
    int count (const juce::String& type, int connection = 0) const
    {
        int n = 0;
        for (const auto& line : controller->getLines())
            n += line.message.getProperty ("t", {}).toString() == type && (connection == 0 || line.connection == connection);
        return n;
    }

    // Time from a request leaving the controller to its answer arriving there.
    juce::uint32 answerTime (const char* json, const char* replyType)
    {
        // Both times come from the controller's own clock. A reply that does not arrive within 5 s
        // counts as 99999 ms, which is far above both limits in expectAnsweredPromptly and so
        // fails the slowest-probe check instead of being skipped.
        const int start = controller->getLineCount();
        const auto sent = controller->elapsedMs();
        controller->sendLine (json);
        brovane::ctl::ReceivedLine line;
        return controller->waitForType (replyType, 5000, start, &line) >= 0 ? line.ms - sent : 99999u;
    }

    // What a request other than art may wait while art is made. Checking builds draw several
    // times more slowly; the pieces are the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(NDEBUG)
    static constexpr juce::uint32 limitMs = 500;
#else
    // With 100 ms the slowest probe may take just under 500 ms; in checking builds the same factor
    // of five allows just under 2500 ms.
    static constexpr juce::uint32 limitMs = 100;
#endif

    // Answer times of probes sent while art was being made. On a machine busy with other work a
    // probe now and then waits for the scheduler, not for the art: the typical probe is answered
    // within the limit and none waits five times as long. Art made in one piece holds the thread
    // for seconds, and fails both.
    static void expectAnsweredPromptly (std::vector<juce::uint32> times, const char* what)
    {
        // The vector is a copy, so sorting leaves the caller's order alone. The check for
        // emptiness must come first, as the median and back() need an element. With 12 probes the
        // median is index 6, the seventh fastest.
        ASSERT_FALSE (times.empty()) << what;
        std::sort (times.begin(), times.end());
        EXPECT_LT (times[times.size() / 2], limitMs) << what << ": median of " << times.size() << " probes";
        EXPECT_LT (times.back(), 5 * limitMs) << what << ": slowest of " << times.size() << " probes";
    }

    // Hosts set parameters as 0..1, so the circuit number is converted first. Slot 0 stands for
    // the focused slot in these tests.
    void setFocusedCircuit (int circuit)
    {
        auto* p = processor->parameters.getParameter (slotParameterId ("circuitType", 0));
        p->setValueNotifyingHost (p->convertTo0to1 ((float) circuit));
    }

    // Declared before the processor so that it is destroyed after it, even if the fixture's
    // destructor did not reset the processor itself.
    FakeController controller;
    std::unique_ptr<TarnelCompressorProcessor> processor;
};

// The corner lies outside the drawn shape, so it shows the background: alpha 0 for a transparent
// picture, 0xff1a1a1a when the request turned alpha off.
juce::Colour corner (const juce::Image& image) { return image.getPixelAt (0, 0); }
} // namespace

// Asks once without any sizes, which gives the default 448 x 224 picture, and once with everything
// spelled out.
TEST_F (BridgeArt, MeterFaceFollowsTheFocusedCircuit)
{
    setFocusedCircuit (2);
    const auto art = ask (R"({"t": "art?"})", "art");
    ASSERT_TRUE (art.isObject());
    EXPECT_EQ ((int) art["circuit"], 2);
    EXPECT_EQ ((int) art["w"], 448);
    EXPECT_EQ ((int) art["h"], 224);
    EXPECT_NEAR ((double) art["pivotX"], 224.0, 1e-3);
    // The pivot lies below the picture, which is only 224 high, so the controller has to draw a
    // needle whose lower part is cut off.
    EXPECT_NEAR ((double) art["pivotY"], 508.52, 0.01);
    EXPECT_NEAR ((double) art["needleW"], 1.6896, 1e-4);
    EXPECT_TRUE ((bool) art["needleLight"]);
    EXPECT_EQ (art["ink"].toString(), "B9BBBE");
    EXPECT_EQ (art["angles"].size(), 101);

    const auto base = decodeImage (art, "base"), overlay = decodeImage (art, "overlay");
    ASSERT_TRUE (base.isValid() && overlay.isValid());
    EXPECT_EQ (base.getBounds(), juce::Rectangle<int> (0, 0, 448, 224));
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 448, 224));
    // The base must cover all 448 * 224 = 100352 pixels, since it is the bottom layer. The overlay
    // needs both clear and non-clear pixels, or it would hide the face or show no glass.
    EXPECT_EQ (arttest::countAlpha (base).opaque, 448 * 224);
    const auto glass = arttest::countAlpha (overlay);
    EXPECT_GT (glass.clear, 0);
    EXPECT_GT (glass.partial + glass.opaque, 0);

    // An explicit circuit wins over the focused one.
    const auto other = ask (R"({"t": "art?", "circuit": 1, "boxW": 2048, "boxH": 1024, "outW": 2048})", "art");
    EXPECT_EQ ((int) other["circuit"], 1);
    EXPECT_FALSE ((bool) other["needleLight"]);
    EXPECT_NEAR ((double) other["pivotX"], 1024.0, 1e-3);
    EXPECT_EQ (decodeImage (other, "base").getBounds(), juce::Rectangle<int> (0, 0, 2048, 1024));
}

TEST_F (BridgeArt, PlateIsCroppedToTheLimitedSize)
{
    setFocusedCircuit (6);
    // Each value is out of range in its own way: 4000 is cut to 2400, 10 is raised to 32, and the
    // negative circuit counts as no choice, so the focused circuit 6 is used.
    const auto plate = ask (R"({"t": "plate?", "w": 4000, "h": 10, "circuit": -5})", "plate");
    ASSERT_TRUE (plate.isObject());
    EXPECT_EQ ((int) plate["circuit"], 6);
    EXPECT_TRUE ((bool) plate["ok"]);
    EXPECT_EQ ((int) plate["w"], 2400);
    EXPECT_EQ ((int) plate["h"], 32);
    EXPECT_TRUE (arttest::isJpeg (decodeBytes (plate, "image")));
    EXPECT_EQ (decodeImage (plate, "image").getBounds(), juce::Rectangle<int> (0, 0, 2400, 32));

    // Too large a circuit is limited to 8 rather than replaced by the focused one. Without w and h
    // the plate is 1230 x 790.
    const auto largest = ask (R"({"t": "plate?", "circuit": 12})", "plate");
    EXPECT_EQ ((int) largest["circuit"], 8);
    EXPECT_EQ (decodeImage (largest, "image").getBounds(), juce::Rectangle<int> (0, 0, 1230, 790));
}

TEST_F (BridgeArt, ButtonKeysAnswerWhatTheyDrew)
{
    // Unknown values are replaced, not refused: "Down" comes back as an empty state and arrow 7 as
    // 2. The reply tells what was drawn, so the controller can file the picture correctly.
    const auto key = ask (R"({"t": "button?", "label": "AUTO", "state": "Down", "arrow": 7})", "button");
    ASSERT_TRUE (key.isObject());
    EXPECT_TRUE ((bool) key["ok"]);
    EXPECT_EQ (key["state"].toString(), "");
    EXPECT_EQ ((int) key["arrow"], 2);
    EXPECT_EQ (key["format"].toString(), "png");
    EXPECT_TRUE (arttest::isPng (decodeBytes (key, "image")));
    const auto idle = decodeImage (key, "image");
    EXPECT_EQ (idle.getBounds(), juce::Rectangle<int> (0, 0, 112, 112));
    EXPECT_EQ (corner (idle).getAlpha(), 0);
    // These settings are globals shared with other key drawing. The request asked for an arrow, so
    // a value left behind here would show up on keys drawn later.
    EXPECT_EQ (brovane::keyLabelWeightOverride, 0);
    EXPECT_EQ (brovane::keyLabelArrow, 0);

    const auto opaque = ask (R"({"t": "button?", "label": "ON", "state": "on", "alpha": false, "w": 64, "h": 48})", "button");
    EXPECT_EQ (opaque["state"].toString(), "on");
    const auto lit = decodeImage (opaque, "image");
    EXPECT_EQ (lit.getBounds(), juce::Rectangle<int> (0, 0, 64, 48));
    EXPECT_EQ (corner (lit).getARGB(), 0xff1a1a1au);

    // A pad of 40 on each side is more than the whole 32 pixel key. The request must still succeed
    // and report the pad as asked.
    const auto padded = ask (R"({"t": "button?", "pad": 40, "w": 32, "h": 32})", "button");
    EXPECT_TRUE ((bool) padded["ok"]);
    EXPECT_EQ ((int) padded["pad"], 40);
}

TEST_F (BridgeArt, RailsOfBothKinds)
{
    // An asked height of 176 is answered with 177, and the pictures must have the reported height,
    // not the requested one.
    const auto level = ask (R"({"t": "rail?", "kind": "level", "h": 176})", "rail");
    ASSERT_TRUE (level.isObject());
    EXPECT_EQ (level["kind"].toString(), "level");
    EXPECT_EQ ((int) level["h"], 177);
    EXPECT_FALSE (level.hasProperty ("table"));
    const auto empty = decodeImage (level, "empty"), full = decodeImage (level, "full");
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (0, 0, 20, 177));
    EXPECT_EQ (full.getBounds(), juce::Rectangle<int> (0, 0, 20, 177));
    EXPECT_GT (arttest::largestDifference (empty, full), 0);

    // Without a kind the rail is "gr", the one that carries a table. 1e10 does not fit an int, so
    // the width has to be limited before it is converted; it ends at 200.
    const auto gr = ask (R"({"t": "rail?", "w": 1e10})", "rail");
    EXPECT_EQ (gr["kind"].toString(), "gr");
    EXPECT_EQ ((int) gr["w"], 200);
    ASSERT_EQ (gr["table"].size(), 61);
    EXPECT_DOUBLE_EQ ((double) gr["table"][60], 1.0);
    EXPECT_EQ (decodeImage (gr, "full").getBounds(), juce::Rectangle<int> (0, 0, 200, 177));
}

TEST_F (BridgeArt, FaderStripsAndExactFrames)
{
    // Frames are stacked downwards: 31 frames of 112 rows make a strip 3472 high.
    const auto strip = ask (R"({"t": "fader?"})", "fader");
    ASSERT_TRUE (strip.isObject());
    EXPECT_EQ ((int) strip["frames"], 31);
    EXPECT_EQ ((int) strip["h"], 112);
    EXPECT_FALSE (strip.hasProperty ("exact"));
    EXPECT_EQ (decodeImage (strip, "strip").getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));

    // A position turns the strip into one exact frame, sent as PNG. 1.5 lies past 1 and is still
    // echoed unchanged.
    const auto exact = ask (R"({"t": "fader?", "pos": 1.5, "alpha": false})", "fader");
    EXPECT_TRUE ((bool) exact["exact"]);
    EXPECT_DOUBLE_EQ ((double) exact["pos"], 1.5);
    EXPECT_EQ ((int) exact["frames"], 1);
    EXPECT_EQ (exact["format"].toString(), "png");
    const auto frame = decodeImage (exact, "strip");
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 176, 112));
    EXPECT_EQ (corner (frame).getARGB(), 0xff1a1a1au);

    // A negative position counts as none, so this is a strip again, and 1 frame is raised to the
    // minimum of 2: 2 * 112 = 224 rows.
    const auto two = ask (R"({"t": "fader?", "frames": 1, "pos": -0.2})", "fader");
    EXPECT_EQ ((int) two["frames"], 2);
    EXPECT_EQ (decodeImage (two, "strip").getHeight(), 224);
}

// Goes through the real dispatcher with no editor open. The refusal carries just the listed keys,
// so no picture fields, and leaves no job in the encoder pool.
TEST_F (BridgeArt, KnobWithoutAnEditorIsAnsweredAtOnce)
{
    ASSERT_EQ (processor->getActiveEditor(), nullptr);
    const auto reply = ask (R"({"t": "knob?", "role": "threshold", "pos": -1})", "knob");
    ASSERT_TRUE (reply.isObject());
    EXPECT_EQ (arttest::keysOf (reply), juce::StringArray ({ "t", "role", "ok", "error", "exact" }));
    EXPECT_EQ (reply["role"].toString(), "threshold");
    EXPECT_FALSE ((bool) reply["ok"]);
    EXPECT_EQ (reply["error"].toString(), "editor closed");
    EXPECT_EQ (bridge().getEncoderPool().numJobs(), 0);
}

TEST_F (BridgeArt, KnobStripIsEncodedAndSentByThePool)
{
    // No real editor is open in these tests, so the lender is handed straight to answerKnobRequest
    // instead of sending the request over the line.
    KnobLender editor;
    const int from = controller->getLineCount();
    bridge().answerKnobRequest (&editor, request (R"({"t": "knob?", "role": "threshold"})"));
    brovane::ctl::ReceivedLine line;
    ASSERT_GE (controller->waitForType ("knob", 10000, from, &line), 0);
    const auto& reply = line.message;
    EXPECT_TRUE ((bool) reply["ok"]);
    EXPECT_EQ ((int) reply["circuit"], 4);
    EXPECT_EQ (reply["format"].toString(), "jpeg");
    EXPECT_EQ ((int) reply["frames"], 31);
    EXPECT_TRUE (arttest::isJpeg (decodeBytes (reply, "strip")));
    EXPECT_EQ (decodeImage (reply, "strip").getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));
    EXPECT_EQ (editor.knob.slider.getValue(), -12.0);

    // Roles the editor has no knob for, and an editor that lends no knobs at all.
    const auto none = [&] (brovane::BridgeEditorHooks* hooks, const char* json) {
        const int start = controller->getLineCount();
        bridge().answerKnobRequest (hooks, request (json));
        brovane::ctl::ReceivedLine answer;
        return controller->waitForType ("knob", 5000, start, &answer) >= 0 ? answer.message : juce::var();
    };
    const int lentBefore = editor.lent;
    EXPECT_EQ (none (&editor, R"({"role": "Threshold"})")["error"].toString(), "no knob for this role");
    EXPECT_EQ (editor.lent, lentBefore); // not a knob role: the editor is not asked
    EXPECT_EQ (none (&editor, R"({"role": "ratio"})")["error"].toString(), "no knob for this role");
    // Null hooks passed in directly give this text, unlike the "editor closed" that a request over
    // the line gets when there is no editor.
    EXPECT_EQ (none (nullptr, R"({"role": "threshold"})")["error"].toString(), "no knob for this role");
}

TEST_F (BridgeArt, PoolBoundsAndStopWithJobsPending)
{
    KnobLender editor;
    auto& pool = bridge().getEncoderPool();
    // Held jobs stay in the pool, so its count can be compared exactly instead of racing with the
    // encoder.
    pool.holdJobs (true);
    const auto small = request (R"({"t": "knob?", "role": "threshold", "frames": 2, "w": 32, "h": 32})");
    for (int i = 0; i < 70; ++i)
        bridge().answerKnobRequest (&editor, small);
    // Read before the message loop turns again, so nothing has been drawn yet and all accepted
    // requests are still in the queue: 65 of the 70.
    EXPECT_EQ (bridge().getArtQueue().size(), 65);
    // The queue draws a slice a turn of the message loop: a loaded machine takes its time.
    EXPECT_TRUE (pumpUntil ([&] { return pool.numJobs() == 65; }, 20000));
    pool.holdJobs (false);
    ASSERT_TRUE (pumpUntil ([&] { return count ("knob") == 65; }, 20000));
    // Gives a surplus answer time to arrive; without this wait a 66th reply could come after the
    // check and go unnoticed.
    pump (200);
    EXPECT_EQ (count ("knob"), 65); // the five over the bound were never answered

    // The pool is still on hold when stop() is called, so stop() must drop the five waiting jobs
    // instead of waiting for them to finish. The count of 65 from the first half must not grow.
    pool.holdJobs (true);
    for (int i = 0; i < 5; ++i)
        bridge().answerKnobRequest (&editor, small);
    ASSERT_TRUE (pumpUntil ([&] { return pool.numJobs() == 5; }, 20000));
    const auto started = juce::Time::getMillisecondCounter();
    bridge().stop();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    EXPECT_EQ (pool.numJobs(), 0);
    pump (200);
    EXPECT_EQ (count ("knob"), 65);
}

TEST_F (BridgeArt, StripFinishedAfterADisconnectIsNeverSent)
{
    KnobLender editor;
    auto& pool = bridge().getEncoderPool();
    pool.holdJobs (true);
    bridge().answerKnobRequest (&editor, request (R"({"t": "knob?", "role": "threshold", "frames": 2})"));
    // The strip has to be drawn and waiting in the pool before the connection is closed, otherwise
    // the test would cover a request dropped earlier on the way.
    ASSERT_TRUE (pumpUntil ([&] { return pool.numJobs() == 1; }));

    // The strip is finished only once the next connection is open.
    controller->closeConnection();
    // The longer first backoff set in the fixture keeps the bridge disconnected long enough for
    // this poll to see it.
    ASSERT_TRUE (pumpUntil ([&] { return ! bridge().connected.load(); }));
    ASSERT_TRUE (controller->waitForAccepts (2, 10000));
    // A state message on connection 2 shows that the bridge is talking there, so a strip released
    // now would have an open connection to go out on by mistake.
    ASSERT_TRUE (pumpUntil ([&] { return count ("state", 2) > 0; }, 10000));
    pool.holdJobs (false);
    ASSERT_TRUE (pumpUntil ([&] { return pool.numJobs() == 0; }));
    pump (200);
    // Counts over both connections: the strip belongs to the first one and may not turn up on the
    // second either.
    EXPECT_EQ (count ("knob"), 0);

    // The new connection gets strips again.
    bridge().answerKnobRequest (&editor, request (R"({"t": "knob?", "role": "threshold", "frames": 2})"));
    ASSERT_TRUE (pumpUntil ([&] { return count ("knob", 2) == 1; }, 10000));
}

TEST_F (BridgeArt, AFloodOfTheLargestPicturesLeavesEveryOtherRequestAnsweredWithin100Ms)
{
    // The three kinds take turns in the flood, 100 of each, so that each kind meets both an empty
    // and a full queue.
    const char* largest[] = {
        R"({"t": "fader?", "id": "sectionDrive1", "w": 512, "h": 512, "frames": 128, "alpha": true})",
        R"({"t": "art?", "boxW": 2048, "boxH": 1024, "outW": 2048})",
        R"({"t": "plate?", "w": 2400, "h": 1600})",
    };
    std::string flood;
    for (int i = 0; i < 300; ++i)
        flood += std::string (largest[i % 3]) + "\n";
    // Marks where the flood's answers begin; the tally at the end skips the lines before it.
    const int from = controller->getLineCount();
    ASSERT_TRUE (controller->sendRaw (flood));

    auto& queue = bridge().getArtQueue();
    auto& pool = bridge().getEncoderPool();
    const auto answered = [&] {
        int n = 0;
        for (const auto& line : controller->getLines())
            for (const char* type : { "fader", "art", "plate" })
                n += line.message.getProperty ("t", {}).toString() == type;
        return n;
    };
    std::vector<juce::uint32> pings, panels;
    for (int probe = 0; probe < 12; ++probe)
    {
        pump (50);
        // Queue and pool share one bound on jobs and one on bytes, so the sums are checked. A
        // request moves from one to the other as it is drawn, and checking each alone would miss
        // an overrun.
        EXPECT_LE (queue.size() + pool.numJobs(), brovane::art::StripEncoderPool::maxJobs);
        EXPECT_LE (queue.queuedBytes() + pool.pendingBytes(), brovane::art::StripEncoderPool::maxPendingBytes);
        // Each probe waits for its answer before the next is sent, so the probes measure the art
        // work and do not queue up behind each other.
        pings.push_back (answerTime (R"({"t": "ping"})", "pong"));
        panels.push_back (answerTime (R"({"t": "panel?"})", "panel"));
    }
    expectAnsweredPromptly (pings, "ping");
    expectAnsweredPromptly (panels, "panel?");

    // Every request got its answer: a picture, or a refusal beyond the queue's bounds.
    ASSERT_TRUE (pumpUntil ([&] { return answered() == 300; }, 120000));
    std::map<juce::String, int> drawn, refused;
    int index = 0;
    for (const auto& line : controller->getLines())
    {
        if (index++ < from)
            continue;
        const auto type = line.message.getProperty ("t", {}).toString();
        if (type != "fader" && type != "art" && type != "plate")
            continue;
        if (line.message.hasProperty ("error"))
        {
            EXPECT_EQ (line.message["error"].toString(), "too many art requests");
            EXPECT_FALSE ((bool) line.message["ok"]);
            ++refused[type];
        }
        else
            ++drawn[type];
    }
    for (const char* type : { "fader", "art", "plate" })
    {
        // Both counts must be above zero for each kind, or the flood was too small to reach the
        // bound or one kind was shut out altogether.
        EXPECT_GT (drawn[type], 0) << type;
        EXPECT_GT (refused[type], 0) << type;
    }
}

TEST_F (BridgeArt, TheLargestKnobStripIsDrawnBetweenOtherRequests)
{
    KnobLender editor;
    editor.knob.createComponentSnapshot (editor.knob.getLocalBounds()); // as an open editor has shown it
    const auto largest = request (R"({"t": "knob?", "role": "threshold", "w": 512, "h": 512, "frames": 128})");
    const int from = controller->getLineCount();
    // As the dispatcher meets it: one message among those the controller sends.
    juce::MessageManager::callAsync ([&] { bridge().answerKnobRequest (&editor, largest); });

    std::vector<juce::uint32> panels;
    // Ends with the strip's arrival or after 100 probes, so a strip that does not come cannot keep
    // the loop going forever.
    while (count ("knob") == 0 && panels.size() < 100)
    {
        panels.push_back (answerTime (R"({"t": "panel?"})", "panel"));
        pump (20);
    }
    EXPECT_GT (panels.size(), 3u); // the strip took a while, and requests were answered meanwhile
    expectAnsweredPromptly (panels, "panel?");

    brovane::ctl::ReceivedLine line;
    ASSERT_GE (controller->waitForType ("knob", 60000, from, &line), 0);
    EXPECT_TRUE ((bool) line.message["ok"]);
    // 512 * 128 is 65536 rows, one more than the JPEG format can describe, so this strip cannot
    // come as JPEG the way the default one does.
    EXPECT_EQ (decodeImage (line.message, "strip").getBounds(), juce::Rectangle<int> (0, 0, 512, 512 * 128));
    // The strip is drawn in slices with other messages handled in between, so the knob's value and
    // caption must be as before once it is done.
    EXPECT_EQ (editor.knob.slider.getValue(), -12.0);
    EXPECT_EQ (editor.knob.getCaption(), "THRESHOLD");
}
