// The kv5r-controller program against a real processor's bridge: greeting, script lines,
// expectations met and unmet, and its exit code.
#include "FakeController.h"

#include "processor/TarnelCompressorProcessor.h"
#include "support/BuiltPaths.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace bridgetest;

namespace
{
// A port that was free a moment ago (bound to 127.0.0.1 by the system, then released).
int freePort()
{
    const int handle = ::socket (AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick one.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // getsockname reads this as the room available and overwrites it with the size used, so it
    // must be set beforehand.
    socklen_t length = sizeof (address);
    ::bind (handle, (sockaddr*) &address, sizeof (address));
    ::getsockname (handle, (sockaddr*) &address, &length);
    ::close (handle);
    // The port is stored in network byte order; without ntohs a little-endian machine would read
    // 9006 (0x232e) as 11811 (0x2e23).
    return ntohs (address.sin_port);
}

// Starts the program on a free port with the script and further arguments, and names that port
// in bridge.json for the processors made afterwards; the port, or 0 when it did not start.
int startProgram (juce::ChildProcess& child, const juce::File& script, const juce::StringArray& more)
{
    const int port = freePort();
    juce::StringArray args { builtpaths::controllerProgram, "--port", juce::String (port), "--script", script.getFullPathName() };
    args.addArray (more);
    // On failure bridge.json is left as it was.
    if (! child.start (args))
        return 0;
    writeBridgeJson ("{\"port\": " + juce::String (port) + "}");
    pump (200); // the program is listening by now
    return port;
}
} // namespace

TEST (ControllerProgram, RunsItsScriptAndFailsOnAnUnmetExpectation)
{
    // The process id and the search for an unused name keep test runs side by side from sharing a
    // script.
    const auto script = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv5r-script-" + juce::String ((int) ::getpid()), ".txt");
    // The script waits for the bridge's state, sets a label and gets its ping answered. No message
    // has the type nothing, so that expectation runs out after 300 ms and ends the script before
    // the last label.
    script.replaceWithText ("# a comment\n"
                            "expect state 5000\n"
                            "{\"t\": \"label\", \"label\": \"From script\"}\n"
                            "{\"t\": \"ping\"}\n"
                            "expect pong 2000\n"
                            "sleep 50\n"
                            "expect nothing 300\n"
                            "{\"t\": \"label\", \"label\": \"never sent\"}\n");

    juce::ChildProcess child;
    const int port = startProgram (child, script, { "--seconds", "6", "--max-chars", "40" });
    ASSERT_GT (port, 0);

    auto p = std::make_unique<TarnelCompressorProcessor>();
    // The label changing on the processor's side shows that the script line went through the real
    // link; pumping lets the message thread run meanwhile.
    ASSERT_TRUE (pumpUntil ([&] { return p->getBridge()->getLabel() == "From script"; },
                            5000));
    ASSERT_TRUE (pumpUntil ([&] { return ! child.isRunning(); },
                            8000));
    p.reset();

    // Read after the program has ended, since this call waits for the end of the output.
    const auto output = child.readAllProcessOutput();
    EXPECT_EQ (child.getExitCode(), 1u) << output;
    EXPECT_TRUE (output.contains ("listening on 127.0.0.1:" + juce::String (port))) << output;
    EXPECT_TRUE (output.contains ("accept")) << output;
    EXPECT_TRUE (output.contains ("< {\"t\": \"hello\"")) << output;
    EXPECT_TRUE (output.contains ("expect pong: met")) << output;
    EXPECT_TRUE (output.contains ("expect nothing: nothing within 300 ms")) << output;
    EXPECT_FALSE (output.contains ("never sent")) << output;
    script.deleteFile();
}

TEST (ControllerProgram, SavesThePicturesOfArtReplies)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto script = temp.getNonexistentChildFile ("kv5r-script-" + juce::String ((int) ::getpid()), ".txt");
    // Only a name so far: the program creates the folder when it saves.
    const auto folder = temp.getNonexistentChildFile ("kv5r-saved-art-" + juce::String ((int) ::getpid()), "");
    // Each request waits for its reply before the next goes out, so the file numbers are fixed:
    // button 1, rail 2, plate 3.
    script.replaceWithText ("expect state 5000\n"
                            "{\"t\": \"button?\", \"label\": \"AUTO\"}\n"
                            "expect button 5000\n"
                            "{\"t\": \"rail?\", \"kind\": \"level\"}\n"
                            "expect rail 5000\n"
                            "{\"t\": \"plate?\", \"w\": 200, \"h\": 100}\n"
                            "expect plate 5000\n"
                            "sleep 200\n");

    juce::ChildProcess child;
    ASSERT_GT (startProgram (child, script, { "--seconds", "8", "--save-art", folder.getFullPathName() }), 0);

    auto p = std::make_unique<TarnelCompressorProcessor>();
    // The plate is asked for last, so its file shows that the earlier replies have come as well.
    ASSERT_TRUE (pumpUntil ([&] { return folder.getChildFile ("0003-plate-image.jpg").existsAsFile(); },
                            8000));
    p.reset();
    ASSERT_TRUE (pumpUntil ([&] { return ! child.isRunning(); },
                            10000));
    const auto output = child.readAllProcessOutput();

    // A missing or undecodable file gives a null image with empty bounds, so the size checks fail
    // on it too.
    const auto load = [&] (const char* name) { return juce::ImageFileFormat::loadFrom (folder.getChildFile (name)).getBounds(); };
    EXPECT_EQ (load ("0001-button-image.png"), juce::Rectangle<int> (0, 0, 112, 112)) << output;
    // A rail reply holds two pictures, which share its number.
    EXPECT_EQ (load ("0002-rail-empty.png"), juce::Rectangle<int> (0, 0, 20, 177)) << output;
    EXPECT_EQ (load ("0002-rail-full.png"), juce::Rectangle<int> (0, 0, 20, 177)) << output;
    EXPECT_EQ (load ("0003-plate-image.jpg"), juce::Rectangle<int> (0, 0, 200, 100)) << output;
    // One button, two rails and one plate.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);
    EXPECT_TRUE (output.contains ("saved " + folder.getChildFile ("0001-button-image.png").getFullPathName())) << output;
    script.deleteFile();
    folder.deleteRecursively();
}
