// The dispatcher's view of the art requests: one reply per simple request, and "knob?" strips
// checked against the pool's bounds before they are rendered.
#include "ArtReplyProbes.h"
#include "bridge/art/ArtReplies.h"

#include "controls/LabeledKnob.h"
#include "skin/BrovaneLookAndFeel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace brovane::art;
using arttest::request;

namespace
{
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

struct Controller
{
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> connected { true };
    std::mutex lock;
    std::vector<juce::var> received;

    StripJob link()
    {
        StripJob j;
        j.alive = alive;
        j.connected = [this] { return connected.load(); };
        j.send = [this] (const juce::var& reply) {
            const std::lock_guard<std::mutex> l (lock);
            received.push_back (reply);
        };
        return j;
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> l (lock);
        return received.size();
    }
};

KnobStripContext smallStrip (const juce::String& role = "threshold")
{
    KnobStripContext c;
    c.role = role;
    c.label = "THRESHOLD";
    c.strip = readFilmstripRequest (request (R"({"frames": 2, "w": 48, "h": 48})"), false);
    c.circuit = 3;
    return c;
}

bool waitUntil (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

struct KnobRequests : ::testing::Test
{
    BrovaneLookAndFeel lookAndFeel;
    CountingKnob knob;
    Controller controller;
    StripEncoderPool pool;

    KnobRequests()
    {
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSkin (brovane::circuitSkin (3));
        knob.setBounds (0, 0, 180, 210);
        knob.slider.setRange (0.0, 1.0);
    }
    ~KnobRequests() override
    {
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
    EXPECT_TRUE (buildArtReply ("knob?", request ("{}"), 2).isVoid());
    EXPECT_TRUE (buildArtReply ("Art?", request ("{}"), 2).isVoid());
}

TEST (ArtReplies, KnobRequestKeys)
{
    const auto catalog = [] (const juce::String& role) { return role == "threshold" ? juce::String ("THRESHOLD") : juce::String(); };
    auto context = readKnobRequest (request (R"({"role": "threshold"})"), catalog);
    EXPECT_EQ (context.role, "threshold");
    EXPECT_EQ (context.label, "THRESHOLD");
    EXPECT_FALSE (context.strip.alpha);
    EXPECT_EQ (context.strip.frames, 31);

    context = readKnobRequest (request (R"({"role": "threshold", "label": "", "pos": 0.3, "w": 1e10})"), catalog);
    EXPECT_EQ (context.label, "");
    EXPECT_TRUE (context.strip.exact);
    EXPECT_EQ (context.strip.width, 512);
    EXPECT_EQ (readKnobRequest (request (R"({"role": "mix"})"), catalog).label, "");
    EXPECT_EQ (readKnobRequest (request (R"({"role": "mix", "label": 7})"), catalog).label, "7");
}

TEST_F (KnobRequests, NoKnobAndKnobNotLaidOutAnswerAtOnce)
{
    EXPECT_EQ (answerKnobRequest (nullptr, smallStrip ("bypass"), pool, controller.link()), KnobRequestOutcome::answered);
    ASSERT_EQ (controller.count(), 1u);
    EXPECT_EQ (controller.received[0]["error"].toString(), "no knob for this role");
    EXPECT_FALSE (pool.hasPool());

    knob.setBounds (0, 0, 6, 6);
    EXPECT_EQ (answerKnobRequest (&knob, smallStrip(), pool, controller.link()), KnobRequestOutcome::answered);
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
        const int paintsBefore = knob.paints;
        const auto outcome = answerKnobRequest (&knob, smallStrip(), pool, controller.link());
        queued += outcome == KnobRequestOutcome::queued ? 1 : 0;
        if (outcome == KnobRequestOutcome::dropped)
        {
            ++dropped;
            paintsOfDropped += knob.paints - paintsBefore;
        }
    }
    EXPECT_EQ (queued, 65);
    EXPECT_EQ (dropped, 5);
    EXPECT_EQ (paintsOfDropped, 0);  // the bound is checked before rendering
    EXPECT_GE (knob.paints, 65 * 3); // a probe and two frames for each queued strip
    EXPECT_EQ (pool.numJobs(), 65);
    EXPECT_EQ (controller.count(), 0u);

    pool.holdJobs (false);
    EXPECT_TRUE (waitUntil ([&] { return controller.count() == 65; }));
    EXPECT_TRUE (waitUntil ([&] { return pool.numJobs() == 0; }));
    const auto& first = controller.received.front();
    EXPECT_EQ (arttest::keysOf (first).joinIntoString (","), "t,role,ok,format,frames,w,h,circuit,ink,strip");
    EXPECT_EQ (arttest::decodeImage (first, "strip").getBounds(), juce::Rectangle<int> (0, 0, 48, 96));
}

TEST_F (KnobRequests, AStripDoneAfterADisconnectIsNeverSent)
{
    pool.holdJobs (true);
    EXPECT_EQ (answerKnobRequest (&knob, smallStrip(), pool, controller.link()), KnobRequestOutcome::queued);
    controller.connected = false;
    pool.holdJobs (false);
    EXPECT_TRUE (waitUntil ([&] { return pool.numJobs() == 0; }));
    controller.connected = true; // the next connection
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (controller.count(), 0u);

    // Stopped bridge: queued, never sent, and stop returns at once.
    pool.holdJobs (true);
    for (int i = 0; i < 10; ++i)
        answerKnobRequest (&knob, smallStrip(), pool, controller.link());
    controller.alive->store (false);
    const auto start = std::chrono::steady_clock::now();
    pool.stop();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
    EXPECT_EQ (controller.count(), 0u);
}
