// The bridge settings file and line framing.
#include "FakeController.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/LineBuffer.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/HostileFiles.h"

using namespace brovane::link;
using namespace bridgetest;

TEST (BridgeSettings, FileValuesAreClampedAndBadFilesKeepTheDefaults)
{
    bridgeSettingsFile().deleteFile();
    auto settings = loadBridgeSettings();
    EXPECT_TRUE (settings.enabled);
    EXPECT_EQ (settings.port, 9006);

    struct Case
    {
        juce::String text;
        bool enabled;
        int port;
    };
    const Case cases[] = {
        { "{\"port\": 80}", true, 1024 },
        { "{\"port\": 70000}", true, 65535 },
        { "{\"port\": 1e10}", true, 65535 },
        { "{\"port\": -1e10}", true, 1024 },
        { "{\"port\": 1e999}", true, 9006 },
        { "{\"port\": 12345.7, \"enabled\": true}", true, 12345 },
        { "{\"enabled\": false}", false, 9006 },
        { "[1, 2]", true, 9006 },
        { "not json", true, 9006 },
        { juce::String::repeatedString ("[", 200000), true, 9006 },
        { juce::String::repeatedString ("[", 40000), true, 9006 },
        // A valid file that is too large to be read at all.
        { "{\"enabled\": false, \"port\": 2000" + juce::String::repeatedString (" ", 100 * 1024) + "}", true, 9006 },
    };

    for (const auto& c : cases)
    {
        writeBridgeJson (c.text);
        settings = loadBridgeSettings();
        EXPECT_EQ (settings.enabled, c.enabled) << c.text.substring (0, 40);
        EXPECT_EQ (settings.port, c.port) << c.text.substring (0, 40);
    }
}

TEST (BridgeSettings, DisabledBridgeStartsNothingButKeepsItsValues)
{
    writeBridgeJson ("{\"enabled\": false, \"port\": 4000}");
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    EXPECT_FALSE (bridge.isEnabled());
    EXPECT_EQ (bridge.getPort(), 4000);
    EXPECT_FALSE (bridge.isThreadRunning());
    EXPECT_FALSE (bridge.isTimerRunning());

    // Identity and calls still work; the label line waits in the queue.
    EXPECT_EQ (bridge.getInstanceId().length(), 32);
    EXPECT_TRUE (bridge.getInstanceId().containsOnly ("0123456789abcdef"));
    EXPECT_NE (bridge.getInstanceId(), bridge.getRuntimeId());
    bridge.setLabel ("Lead");
    EXPECT_EQ (bridge.getLabel(), juce::String ("Lead"));
    EXPECT_EQ (bridge.getQueuedLineCount(), 1u);

    bridge.stop();
    EXPECT_FALSE (bridge.isAlive());
    bridge.stop();
}

TEST (BridgeSettings, TrackReportsKeepWhatTheyLack)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    EXPECT_FALSE (bridge.hasTrackInfo());

    juce::AudioProcessor::TrackProperties named;
    named.name = "Vocals";
    p.updateTrackProperties (named);
    EXPECT_TRUE (bridge.hasTrackInfo());

    juce::AudioProcessor::TrackProperties coloured;
    coloured.colour = juce::Colour (0xff336699);
    p.updateTrackProperties (coloured);
    EXPECT_TRUE (bridge.hasTrackInfo());
    EXPECT_EQ (bridge.getTrackName(), juce::String ("Vocals"));
    EXPECT_EQ (bridge.getTrackColour(), 0xff336699u);

    p.updateTrackProperties ({});
    EXPECT_FALSE (bridge.hasTrackInfo());
    EXPECT_EQ (bridge.getTrackName(), juce::String ("Vocals"));
}

// A FIFO (which blocked the host's scan for good) and a link to /dev/zero (which reports size
// 0 and never ends) count as unreadable files; so do bytes that are not UTF-8.
TEST (BridgeSettings, OnlyARegularUtf8FileIsRead)
{
    const auto file = bridgeSettingsFile();
    const std::function<bool()> cases[] = {
        [&] { return hostile::makeFifo (file); },
        [&] { return hostile::makeLink (file, "/dev/zero"); },
        [&] { return hostile::writeBytes (file, "{\"port\": 4000}\xf0"); },
        [&] { return hostile::writeBytes (file, "{\"port\": 4000, \"x\": \"\xc0\xa2\"}"); }
    };

    for (size_t n = 0; n < std::size (cases); ++n)
    {
        ASSERT_TRUE (cases[n]()) << n;
        BridgeSettings settings { false, 1 };
        const auto load = [&] { settings = loadBridgeSettings(); };
        EXPECT_TRUE (hostile::finishesWithin (10000, load, file)) << n;
        EXPECT_TRUE (settings.enabled) << n;
        EXPECT_EQ (settings.port, 9006) << n;
        file.deleteFile();
    }

    // A byte-order mark before the text is no reason to refuse it.
    ASSERT_TRUE (hostile::writeBytes (file, "\xef\xbb\xbf{\"port\": 4000}"));
    EXPECT_EQ (loadBridgeSettings().port, 4000);
    writeBridgeJson ("{\"enabled\": false}"); // as the test run started
}

TEST (BridgeLines, LinesAreDecodedWholeSoSplitCharactersSurvive)
{
    LineBuffer buffer;
    const std::string text = "{\"label\": \"\xc3\xa9t\xc3\xa9\"}\nrest";
    buffer.append (text.data(), 12); // ends inside the first two-byte character
    juce::String line;
    EXPECT_FALSE (buffer.takeLine (line));
    buffer.append (text.data() + 12, text.size() - 12);
    ASSERT_TRUE (buffer.takeLine (line));
    EXPECT_EQ (juce::JSON::parse (line).getProperty ("label", {}).toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
    EXPECT_EQ (buffer.size(), 4u);
    EXPECT_EQ (buffer.countCharacters(), 4u);
    EXPECT_FALSE (buffer.takeLine (line));

    // A line that ends inside a character comes out empty; the next one is whole.
    const std::string cut = "{\"t\": \"ping\"}\xf0\n{\"t\": \"pong\"}\n";
    buffer.clear();
    buffer.append (cut.data(), cut.size());
    ASSERT_TRUE (buffer.takeLine (line));
    EXPECT_TRUE (line.isEmpty());
    ASSERT_TRUE (buffer.takeLine (line));
    EXPECT_EQ (line, "{\"t\": \"pong\"}");
}
