// kv5r-host run --editor keeps the built module's editor open while it plays, as a host shows
// it: the plug-in's controller bridge then answers "knob?" from an open editor, and without the
// option from none ("editor closed").
#include "bridge/FakeController.h"
#include "support/BuiltPaths.h"

#include <cstdlib>

using namespace bridgetest;

namespace
{
bool haveDisplay()
{
    const char* d = std::getenv ("DISPLAY");
    return d != nullptr && *d != 0;
}

// Runs kv5r-host run against a controller of its own and returns the first "knob" reply of a
// connection that answered (a host may open a short-lived instance first; it is skipped).
juce::var knobReplyWhileRunning (bool withEditor, juce::String& output)
{
    FakeController controller;
    controller.writeSettings();
    juce::StringArray args { builtpaths::hostProgram, "run", builtpaths::bundle, "--seconds", "6" };
    if (withEditor)
        args.add ("--editor");
    juce::ChildProcess host;
    if (! host.start (args))
        return {};

    juce::var reply;
    for (int attempt = 0; attempt < 5 && reply.isVoid() && host.isRunning(); ++attempt)
    {
        const int from = controller->getLineCount();
        if (controller->waitForType ("state", 10000, attempt == 0 ? 0 : from) < 0)
            break;
        pump (300);
        const int asked = controller->getLineCount();
        controller.send (object ({ { "t", "knob?" }, { "role", "threshold" }, { "pos", 0.5 } }));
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
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    juce::String output;
    const auto open = knobReplyWhileRunning (true, output);
    ASSERT_TRUE (open.isObject()) << output;
    EXPECT_EQ (open["role"].toString(), "threshold");
    // Whatever the editor lends for the role, the bridge found an editor.
    EXPECT_NE (open["error"].toString(), "editor closed") << juce::JSON::toString (open, true);
    EXPECT_TRUE (output.contains ("\"editor\": true")) << output;

    const auto closed = knobReplyWhileRunning (false, output);
    ASSERT_TRUE (closed.isObject()) << output;
    EXPECT_EQ (closed["error"].toString(), "editor closed");
    EXPECT_TRUE ((bool) closed["exact"]);
}
