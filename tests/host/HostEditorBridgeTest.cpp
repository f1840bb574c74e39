// kv5r-host run --editor keeps the built module's editor open while it plays, as a host shows
// it: the plug-in's controller bridge then answers "knob?" from an open editor, and without the
// option from none ("editor closed").
#include "bridge/FakeController.h"

#include <cstdlib>

using namespace bridgetest;

namespace
{
bool haveDisplay()
{
    const char* d = std::getenv ("DISPLAY");
    return d != nullptr && *d != 0;
}

// Runs kv5r-host run against the controller and returns the first "knob" reply of a connection
// that answered (a host may open a short-lived instance first; its connection is skipped).
juce::var knobReplyWhileRunning (FakeController& controller, bool withEditor, juce::String& output)
{
    juce::StringArray args{KV5R_HOST_PATH, "run", KV5R_BUNDLE_PATH, "--seconds", "6"};
    if (withEditor)
        args.add ("--editor");
    juce::ChildProcess host;
    if (!host.start (args))
        return {};

    juce::var reply;
    for (int attempt = 0; attempt < 5 && reply.isVoid() && host.isRunning(); ++attempt)
    {
        const int from = controller->getLineCount();
        if (controller->waitForType ("state", 10000, attempt == 0 ? 0 : from) < 0)
            break;
        pump (300);
        const int asked = controller->getLineCount();
        controller.send (object ({{"t", "knob?"}, {"role", "threshold"}, {"pos", 0.5}}));
        brovane::ctl::ReceivedLine line;
        if (controller->waitForType ("knob", 3000, asked, &line) >= 0)
            reply = line.message;
    }
    output = host.readAllProcessOutput();
    host.waitForProcessToFinish (20000);
    return reply;
}
} // namespace

TEST (HostEditorBridge, KnobRequestsMeetAnOpenEditorOnlyWithTheOption)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";

    {
        FakeController controller;
        controller.writeSettings();
        juce::String output;
        const auto reply = knobReplyWhileRunning (controller, true, output);
        ASSERT_TRUE (reply.isObject()) << output;
        EXPECT_EQ (reply["role"].toString(), "threshold");
        // Whatever the editor lends for the role, the bridge found an editor.
        EXPECT_NE (reply["error"].toString(), "editor closed") << juce::JSON::toString (reply, true);
        EXPECT_TRUE (output.contains ("\"editor\": true")) << output;
    }
    {
        FakeController controller;
        controller.writeSettings();
        juce::String output;
        const auto reply = knobReplyWhileRunning (controller, false, output);
        ASSERT_TRUE (reply.isObject()) << output;
        EXPECT_EQ (reply["error"].toString(), "editor closed");
        EXPECT_TRUE ((bool)reply["exact"]);
    }
}
