// libFuzzer target over what a controller sends: the input is the byte stream of a connection,
// framed into lines as the bridge thread frames it, each line parsed by the guard and handed to
// the bridge's dispatcher of one long-lived processor (on this thread, which is the message
// thread here). Afterwards every parameter must hold a finite normalised value. What the
// dispatcher queues for the controller stays in the bridge's bounded queue.
// With KV5R_FUZZ_WRITE_SEEDS=<folder> set, start-up first writes controller lines there.
#include "FuzzSupport.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/ControllerBridge.h"
#include "bridge/LineBuffer.h"
#include "platform/JsonGuard.h"
#include "processor/TarnelCompressorProcessor.h"

namespace
{
void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    const char* const lines[] = {
        R"({"t": "ping"})",
        R"({"t": "set", "id": "threshold", "v": 0.25})",
        R"({"t": "nudge", "id": "ratio_s2", "delta": -3, "fine": true})",
        R"({"t": "step", "role": "time_constant", "n": 1})",
        R"({"t": "gesture", "id": "makeupGain", "op": "begin"})",
        R"({"t": "fader", "id": "sectionDrive1", "pos": 0.7})",
        R"({"t": "chain", "op": "add", "circuit": 6})",
        R"({"t": "chain", "op": "mode", "parallel": true})",
        R"({"t": "slot", "n": 3})",
        R"({"t": "meters", "on": true})",
        R"({"t": "label", "label": "Lead \ud83c\udfa4"})",
        R"({"t": "state?"})",
        R"({"t": "panel?"})",
        R"({"t": "mixer?"})",
        R"({"t": "mixer", "op": "open"})",
        R"({"t": "rail?", "w": 24, "h": 120})",
        R"({"t": "button?", "role": "ab", "w": 40, "h": 20})",
        R"({"t": "knob?", "role": "threshold", "frames": 8})",
    };
    juce::String all;
    int n = 0;
    for (const char* line : lines)
    {
        folder.getChildFile ("line-" + juce::String (n++) + ".txt").replaceWithText (juce::String (line) + "\n");
        all << line << "\n";
    }
    folder.getChildFile ("all-lines.txt").replaceWithText (all);
}

void dispatchLines (const uint8_t* data, size_t size)
{
    brovane::link::LineBuffer received;
    received.append (reinterpret_cast<const char*> (data), size);
    if (! received.hasLineFeed())
        received.append ("\n", 1);

    auto& bridge = *kv5rfuzz::processor().getBridge();
    juce::String line;
    while (received.takeLine (line))
    {
        line = line.trim();
        if (line.isEmpty())
            continue;
        const auto message = tnl::platform::parseGuardedJson (line, brovane::link::maxJsonDepth);
        // "ping" is answered by the bridge thread itself; everything else reaches the dispatcher.
        if (message.isObject() && message.getProperty ("t", {}).toString() != "ping")
            bridge.dispatchMessage (message);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kv5rfuzz::initialise();
    if (const char* seeds = std::getenv ("KV5R_FUZZ_WRITE_SEEDS"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seeds)));
    kv5rfuzz::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    dispatchLines (data, size);
    kv5rfuzz::checkParameters (kv5rfuzz::processor(), "bridge line fuzzer");
    return 0;
}
