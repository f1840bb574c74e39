// The dispatcher's view of the art requests: one reply per simple request, and "knob?" strips
// checked against the art queue's bounds before they are drawn.
#include "ArtReplyProbes.h"
#include "RecordingLink.h"
#include "bridge/art/ArtReplies.h"

#include "controls/LabeledKnob.h"
#include "skin/BrovaneLookAndFeel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace brovane::art;
using arttest::RecordingLink;
using arttest::request;
using arttest::waitUntil;

namespace
{
// Counts paint calls, so a test can tell whether a request was drawn or turned away first.
struct CountingKnob : LabeledKnob
{
    CountingKnob()
        : LabeledKnob ("THRESHOLD", " dB") {}
    void paint (juce::Graphics& g) override
    {
        ++paints;
        LabeledKnob::paint (g);
    }
    int paints = 0;
};

// Two frames of 48 by 48 keep the drawing and encoding of many strips quick. The circuit matches
// the skin the fixture gives its knob.
KnobStripContext smallStrip (const juce::String& role = "threshold")
{
    KnobStripContext c;
    c.role = role;
    c.label = "THRESHOLD";
    c.strip = readFilmstripRequest (request (R"({"frames": 2, "w": 48, "h": 48})"), false);
    c.circuit = 3;
    return c;
}

// Member order matters: the queue uses the pool and is destroyed before it, and the look-and-feel
// and controller outlive what refers to them.
struct KnobRequests : ::testing::Test
{
    BrovaneLookAndFeel lookAndFeel;
    CountingKnob knob;
    RecordingLink controller;
    StripEncoderPool pool;
    ArtWorkQueue queue { pool };

    // Draws everything the queue holds (its timer would, a slice per turn of the message loop).
    void drawQueued()
    {
        // Draws on the test's own thread until no slice is left, so the tests need not run the
        // message loop.
        while (queue.renderSlice())
        {
        }
    }

    KnobRequests()
    {
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSkin (brovane::circuitSkin (3));
        // The knob needs a real size before it can be drawn; at 6 by 6 a request is refused as not
        // laid out.
        knob.setBounds (0, 0, 180, 210);
        knob.slider.setRange (0.0, 1.0);
    }
    ~KnobRequests() override
    {
        // The queue is emptied first, because its entries still need the knob; then the pool
        // stops, before the controller its jobs report to is gone.
        queue.clear();
        pool.stop();
        knob.setLookAndFeel (nullptr);
    }
};
} // namespace

TEST (ArtReplies, EachSimpleRequestHasItsReply)
{
    const std::pair<const char*, const char*> types[] = {
        { "art?", "art" }, { "plate?", "plate" }, { "button?", "button" }, { "rail?", "rail" }, { "fader?", "fader" }
    };
    for (const auto& [type, reply] : types)
        EXPECT_EQ (buildArtReply (type, request (R"({"w": 64, "h": 40})"), 2)["t"].toString(), reply) << type;
    // A strip has to be drawn from a live knob and encoded through the queue, so "knob?" gets no
    // reply here. The next line shows that types are case-sensitive.
    EXPECT_TRUE (buildArtReply ("knob?", request ("{}"), 2).isVoid());
    EXPECT_TRUE (buildArtReply ("Art?", request ("{}"), 2).isVoid());
}

TEST (ArtReplies, KnobRequestKeys)
{
    // Stands in for the lookup from role to caption; a role it does not know gives an empty text.
    const auto catalog = [] (const juce::String& role) { return role == "threshold" ? juce::String ("THRESHOLD") : juce::String(); };
    auto context = readKnobRequest (request (R"({"role": "threshold"})"), catalog);
    EXPECT_EQ (context.role, "threshold");
    EXPECT_EQ (context.label, "THRESHOLD");
    EXPECT_FALSE (context.strip.alpha);
    EXPECT_EQ (context.strip.frames, 31);

    // A label that is present wins over the catalog even when empty; only a missing one is looked
    // up. The huge width is limited to 512.
    context = readKnobRequest (request (R"({"role": "threshold", "label": "", "pos": 0.3, "w": 1e10})"), catalog);
    EXPECT_EQ (context.label, "");
    EXPECT_TRUE (context.strip.exact);
    EXPECT_EQ (context.strip.width, 512);
    EXPECT_EQ (readKnobRequest (request (R"({"role": "mix"})"), catalog).label, "");
    // A label that is not text is converted, so the number 7 becomes "7".
    EXPECT_EQ (readKnobRequest (request (R"({"role": "mix", "label": 7})"), catalog).label, "7");
}

TEST_F (KnobRequests, NoKnobAndKnobNotLaidOutAnswerAtOnce)
{
    EXPECT_EQ (answerKnobRequest (nullptr, smallStrip ("bypass"), queue, controller.job()), KnobRequestOutcome::answered);
    // Checked without any waiting: a refusal is sent before the call returns.
    ASSERT_EQ (controller.count(), 1u);
    EXPECT_EQ (controller.received[0]["error"].toString(), "no knob for this role");
    // A refused request must not bring the encoder's thread pool into being.
    EXPECT_FALSE (pool.hasPool());

    knob.setBounds (0, 0, 6, 6);
    EXPECT_EQ (answerKnobRequest (&knob, smallStrip(), queue, controller.job()), KnobRequestOutcome::answered);
    ASSERT_EQ (controller.count(), 2u);
    EXPECT_EQ (controller.received[1]["error"].toString(), "knob not laid out");
}

TEST_F (KnobRequests, SeventyRequestsMakeSixtyFiveJobsAndRenderNoMore)
{
    // The pool is held, so that jobs pile up.
    pool.holdJobs (true);
    int queued = 0, dropped = 0, paintsOfDropped = 0;
    for (int i = 0; i < 70; ++i)
    {
        // Paints are compared around each call, so a drawing is charged to the request that caused
        // it.
        const int paintsBefore = knob.paints;
        const auto outcome = answerKnobRequest (&knob, smallStrip(), queue, controller.job());
        queued += outcome == KnobRequestOutcome::queued ? 1 : 0;
        if (outcome == KnobRequestOutcome::dropped)
        {
            ++dropped;
            paintsOfDropped += knob.paints - paintsBefore;
        }
    }
    EXPECT_EQ (queued, 65);
    EXPECT_EQ (dropped, 5);
    EXPECT_EQ (paintsOfDropped, 0); // the bound is checked before rendering
    EXPECT_EQ (queue.size(), 65);
    drawQueued();
    // At least 65 * 3 = 195 paints, so the strips were really drawn and not just counted.
    EXPECT_GE (knob.paints, 65 * 3); // a probe and two frames for each queued strip
    // Drawing moves each strip from the queue to the pool, where the held jobs wait; that is why
    // one count is 65 and the other 0.
    EXPECT_EQ (pool.numJobs(), 65);
    EXPECT_EQ (queue.size(), 0);
    EXPECT_EQ (controller.count(), 0u);

    pool.holdJobs (false);
    // Exactly 65 replies: the five dropped requests are not answered, not even with an error.
    EXPECT_TRUE (waitUntil ([&] { return controller.count() == 65; }));
    // Waited for separately, since a job can still be counted for a moment after its reply has
    // arrived.
    EXPECT_TRUE (waitUntil ([&] { return pool.numJobs() == 0; }));
    const auto& first = controller.received.front();
    EXPECT_EQ (arttest::keysOf (first).joinIntoString (","), "t,role,ok,format,frames,w,h,circuit,ink,strip");
    // Two frames of 48 rows each make a strip 96 tall.
    EXPECT_EQ (arttest::decodeImage (first, "strip").getBounds(), juce::Rectangle<int> (0, 0, 48, 96));
}

TEST_F (KnobRequests, AStripDoneAfterADisconnectIsNeverSent)
{
    pool.holdJobs (true);
    EXPECT_EQ (answerKnobRequest (&knob, smallStrip(), queue, controller.job()), KnobRequestOutcome::queued);
    drawQueued();
    // The connection is cut before the pool is released, so the jobs finish while it is down.
    controller.connected = false;
    pool.holdJobs (false);
    // All jobs must be over before the connection returns, or one could still see the new
    // connection as its own.
    EXPECT_TRUE (waitUntil ([&] { return pool.numJobs() == 0; }));
    controller.connected = true; // the next connection
    // Leaves a short time for a late reply to show up before the count is checked.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (controller.count(), 0u);

    // Stopped bridge: queued, never sent, and stop returns at once.
    pool.holdJobs (true);
    for (int i = 0; i < 10; ++i)
        answerKnobRequest (&knob, smallStrip(), queue, controller.job());
    drawQueued();
    controller.alive->store (false);
    const auto start = std::chrono::steady_clock::now();
    // Called with the pool still held, so it must not wait for the jobs to run. The fixture's
    // destructor stops the pool again, so a second stop has to be harmless.
    pool.stop();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
    EXPECT_EQ (controller.count(), 0u);
}
