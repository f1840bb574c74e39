// The knob filmstrips end to end: kv5r-host plays the built module with its editor open, the
// plug-in's bridge links to the kv5r-controller program on 127.0.0.1, the program's script asks
// for threshold strips and --save-art writes the pictures it receives. Both programs find each
// other through bridge.json under the test's own HOME.
#include "bridge/BridgeSettings.h"
#include "bridge/art/KnobStripArt.h"
#include "support/BuiltPaths.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool haveDisplay()
{
    const char* d = std::getenv ("DISPLAY");
    return d != nullptr && *d != 0;
}

// The line in which the program names the port it listens on (a Debug build of the framework
// prints its version first); empty when the output ends before it.
juce::String listeningLine (juce::ChildProcess& child)
{
    for (int lines = 0; lines < 10; ++lines)
    {
        juce::String line;
        char c = 0;
        while (line.length() < 200 && child.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;
        if (line.contains ("listening on 127.0.0.1:"))
            return line;
        if (line.isEmpty() && c != '\n')
            break;
    }
    return {};
}
} // namespace

TEST (HostKnobArt, TheControllerProgramSavesStripsOfTheOpenEditorsKnob)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto script = home.getNonexistentChildFile ("knob-script", ".txt");
    const auto folder = home.getNonexistentChildFile ("knob-art", "");
    // A host may load an instance briefly before the one that plays: expectations count only
    // lines of the connection open at the time.
    ASSERT_TRUE (script.replaceWithText ("sleep 500\n"
                                         "expect state 10000\n"
                                         "{\"t\": \"knob?\", \"role\": \"threshold\"}\n"
                                         "expect knob 15000\n"
                                         "{\"t\": \"knob?\", \"role\": \"threshold\", \"alpha\": true, \"label\": \"\", \"pos\": 0.5}\n"
                                         "expect knob 15000\n"));

    juce::ChildProcess controller;
    ASSERT_TRUE (controller.start ({ builtpaths::controllerProgram, "--port", "0", "--script", script.getFullPathName(), "--seconds", "60",
                                     "--max-chars", "60", "--save-art", folder.getFullPathName() }));
    const auto listening = listeningLine (controller);
    const int port = listening.fromLastOccurrenceOf (":", false, false).getIntValue();
    ASSERT_GT (port, 0) << listening;
    const auto settings = brovane::link::bridgeSettingsFile();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("{\"enabled\": true, \"port\": " + juce::String (port) + "}"));

    juce::ChildProcess host;
    // The editor stays open long enough for both strips on a loaded machine (a sanitizer build
    // under a parallel run took seven seconds for the first).
    ASSERT_TRUE (host.start ({ builtpaths::hostProgram, "run", builtpaths::bundle, "--seconds", "20", "--editor" }));
    const auto hostOutput = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (60000));
    EXPECT_TRUE (hostOutput.contains ("\"editor\": true")) << hostOutput;
    const auto output = controller.readAllProcessOutput();
    ASSERT_TRUE (controller.waitForProcessToFinish (60000));
    EXPECT_EQ (controller.getExitCode(), 0u) << output;

    // The default strip: 31 frames of 176 x 112 as JPEG.
    const auto strip = folder.getChildFile ("0001-knob-threshold-strip.jpg");
    ASSERT_TRUE (strip.existsAsFile()) << output;
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (strip).getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));

    // The exact frame without label and background: the cap 77 px wide in the frame's middle.
    const auto frame = juce::ImageFileFormat::loadFrom (folder.getChildFile ("0002-knob-threshold-strip.png"));
    ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 176, 112)) << output;
    const auto cap = brovane::art::findCap (frame);
    ASSERT_TRUE (cap.found);
    EXPECT_NEAR (cap.width, 77, 1);
    EXPECT_NEAR (cap.centre.x, 88, 1);
    EXPECT_NEAR (cap.centre.y, 56, 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << output;

    script.deleteFile();
    folder.deleteRecursively();
}
