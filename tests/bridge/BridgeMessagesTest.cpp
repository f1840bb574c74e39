// Messages to the controller on an open link: parameter lines, track, focus and meter messages.
#include "FakeController.h"

#include "processor/TarnelCompressorProcessor.h"

using namespace bridgetest;

namespace
{
// A processor whose bridge already talks to a fake controller. The settings must be written before
// the processor exists, because its bridge takes the port from them when it is made.
struct Linked
{
    Linked()
    {
        controller.writeSettings();
        processor = std::make_unique<TarnelCompressorProcessor>();
        // EXPECT, because gtest's ASSERT macros return from the function and do not compile in a
        // constructor; the test goes on after a failed link.
        EXPECT_TRUE (controller.waitForHandshake());
        EXPECT_TRUE (pumpUntil ([this] { return bridge().connected.load(); }));
        pump (100); // the first timer tick's "ui" and "panel"
    }

    ControllerBridge& bridge() { return *processor->getBridge(); }

    // The received lines of one type from index from on.
    std::vector<juce::var> linesOf (const juce::String& type, int from) const
    {
        std::vector<juce::var> found;
        const auto lines = controller->getLines();
        // from is a line count taken before the action, so it is also the index of the first line
        // after it.
        for (size_t i = (size_t) from; i < lines.size(); ++i)
            if (lines[i].message["t"].toString() == type)
                found.push_back (lines[i].message);
        return found;
    }

    FakeController controller;
    // Declared after the controller so that it is destroyed first, while the controller still
    // exists.
    std::unique_ptr<TarnelCompressorProcessor> processor;
};
} // namespace

TEST (BridgeMessages, AnAutomationRampBecomesOneParamLineWithTheLatestValue)
{
    Linked link;
    const int from = link.controller->getLineCount();
    auto* threshold = link.processor->parameters.getParameter ("threshold");
    for (int i = 1; i <= 10; ++i)
        threshold->setValueNotifyingHost (0.05f * (float) i);

    ASSERT_GE (link.controller->waitForType ("param", 2000, from), 0);
    // The wait ends at the first param line; a second one gets time to arrive, so that back() is
    // the last.
    pump (100);
    const auto params = link.linesOf ("param", from);
    ASSERT_FALSE (params.empty());
    EXPECT_LE (params.size(), 2u); // one line, or two when a flush falls inside the ramp
    EXPECT_NEAR ((double) params.back()["v"], 0.5, 1.0e-6);
    EXPECT_EQ (params.back()["src"].toString(), juce::String ("host"));
    EXPECT_EQ (params.back()["text"].toString(), juce::String ("-30.0 dB"));
}

TEST (BridgeMessages, TrackAndFocusGoOutWhileConnected)
{
    Linked link;
    const int from = link.controller->getLineCount();

    juce::AudioProcessor::TrackProperties track;
    track.name = "Drums";
    track.colour = juce::Colour (0xff336699);
    link.processor->updateTrackProperties (track);
    link.bridge().notifyEditorOpened();
    link.bridge().notifyInteraction();
    link.bridge().notifyInteraction(); // within 250 ms of the first: not sent
    // The close follows just as quickly but is still sent.
    link.bridge().notifyEditorClosed();

    ASSERT_TRUE (pumpUntil ([&] { return link.linesOf ("focus", from).size() >= 3; },
                            2000));
    // Time for a surplus line to arrive, so that the exact counts below would notice it.
    pump (50);
    const auto tracks = link.linesOf ("track", from);
    ASSERT_EQ (tracks.size(), 1u);
    EXPECT_EQ (tracks[0]["name"].toString(), juce::String ("Drums"));
    // The colour goes out as six hex digits without alpha: 0xff336699 becomes 336699.
    EXPECT_EQ (tracks[0]["colour"].toString(), juce::String ("336699"));

    const auto focus = link.linesOf ("focus", from);
    ASSERT_EQ (focus.size(), 3u);
    EXPECT_EQ (focus[0]["reason"].toString(), juce::String ("open"));
    EXPECT_TRUE ((bool) focus[0]["editorOpen"]);
    EXPECT_EQ (focus[1]["reason"].toString(), juce::String ("interact"));
    EXPECT_EQ (focus[2]["reason"].toString(), juce::String ("close"));
    EXPECT_FALSE ((bool) focus[2]["editorOpen"]);
}

TEST (BridgeMessages, MetersOnRequestReportEachPeakOnceAndNoneOffline)
{
    Linked link;
    link.processor->meterReadingMax.store (-7.26f);
    link.processor->inputPeak[0].store (0.5f);
    int from = link.controller->getLineCount();
    link.controller.send (object ({ { "t", "meters" }, { "on", true } }));
    ASSERT_TRUE (pumpUntil ([&] { return link.linesOf ("meter", from).size() >= 2; },
                            2000));

    const auto meters = link.linesOf ("meter", from);
    // Gain reduction is sent as a positive number with one decimal: -7.26 becomes 7.3.
    EXPECT_NEAR ((double) meters[0]["grPeak"], 7.3, 1.0e-9);
    // No block is processed here, so once the first line has taken the peak the second one reports
    // 0.
    EXPECT_EQ ((double) meters[1]["grPeak"], 0.0);
    // 20 * log10 (0.5) is -6.02, sent as -6.0; the right channel got no peak and reads the floor
    // of -100.
    EXPECT_NEAR ((double) meters[0]["inL"], -6.0, 1.0e-9);
    EXPECT_EQ ((double) meters[0]["inR"], -100.0);
    EXPECT_EQ (meters[0]["slots"].size(), 1);

    link.processor->setNonRealtime (true);
    // Lines already under way land before from is taken again.
    pump (100);
    from = link.controller->getLineCount();
    pump (200);
    EXPECT_TRUE (link.linesOf ("meter", from).empty());
}

TEST (BridgeMessages, StopEndsTheGesturesOpenedForTheController)
{
    Linked link;
    link.bridge().dispatchMessage (object ({ { "t", "gesture" }, { "id", "ratio" }, { "begin", true } }));
    // A set without a begin opens a gesture of its own, so ratio and mix make two.
    link.bridge().dispatchMessage (object ({ { "t", "set" }, { "id", "mix" }, { "v", 0.2 } }));
    EXPECT_EQ (link.bridge().getOpenGestureCount(), 2);
    link.bridge().dispatchMessage (object ({ { "t", "gesture" }, { "id", "ratio" }, { "begin", false } }));
    EXPECT_EQ (link.bridge().getOpenGestureCount(), 1);
    // Mix is still open, and stop has to end it.
    link.bridge().stop();
    EXPECT_EQ (link.bridge().getOpenGestureCount(), 0);
}
