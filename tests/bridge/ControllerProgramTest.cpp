// The kv5r-controller program against a real processor's bridge: greeting, script lines,
// expectations met and unmet, and its exit code.
#include "FakeController.h"

#include "processor/TarnelCompressorProcessor.h"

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
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    ::bind (handle, (sockaddr*)&address, sizeof (address));
    ::getsockname (handle, (sockaddr*)&address, &length);
    ::close (handle);
    return ntohs (address.sin_port);
}
} // namespace

TEST (ControllerProgram, RunsItsScriptAndFailsOnAnUnmetExpectation)
{
    const auto script = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv5r-script", ".txt");
    script.replaceWithText ("# a comment\n"
                            "expect state 5000\n"
                            "{\"t\": \"label\", \"label\": \"From script\"}\n"
                            "{\"t\": \"ping\"}\n"
                            "expect pong 2000\n"
                            "sleep 50\n"
                            "expect nothing 300\n"
                            "{\"t\": \"label\", \"label\": \"never sent\"}\n");

    const int port = freePort();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray{KV5R_CONTROLLER_PATH, "--port", juce::String (port), "--script",
                                                script.getFullPathName(), "--seconds", "6", "--max-chars", "40"}));
    writeBridgeJson ("{\"port\": " + juce::String (port) + "}");
    pump (200); // the program is listening by now

    auto p = std::make_unique<TarnelCompressorProcessor>();
    ASSERT_TRUE (pumpUntil ([&]
                            { return p->getBridge()->getLabel() == "From script"; },
                            5000));
    ASSERT_TRUE (pumpUntil ([&]
                            { return !child.isRunning(); },
                            8000));
    p.reset();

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
