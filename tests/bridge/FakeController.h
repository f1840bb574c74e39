#pragma once

// The bridge tests' controller: the stand-in controller's library on a port of its own choosing,
// written into the test HOME's bridge.json before the processor (and so its bridge) is made.
// Waits pump the message loop, so that messages the bridge posts are dispatched meanwhile.

#include "bridge/BridgeSettings.h"
#include "bridge/ControllerBridge.h"
#include "tools/controller/StandInController.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace bridgetest
{
inline void writeBridgeJson (const juce::String& text)
{
    const auto file = brovane::link::bridgeSettingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until the condition holds; false after the time-out.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (2);
    }
    return true;
}

// Parses a line's JSON object (the tests compare numbers parsed, not their digits).
inline juce::var parse (const juce::String& text)
{
    return juce::JSON::parse (text);
}

inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> keys)
{
    auto* o = new juce::DynamicObject();
    for (const auto& k : keys)
        o->setProperty (k.first, k.second);
    return juce::var (o);
}

class FakeController
{
public:
    explicit FakeController (brovane::ctl::ControllerOptions options = {})
        : controller (options)
    {
        controller.whileWaiting = [] { pump (2); };
        juce::String error;
        started = controller.start (error);
        EXPECT_TRUE (started) << error;
    }

    // Names this controller's port in bridge.json (call before making the processor).
    void writeSettings (bool enabled = true) const
    {
        writeBridgeJson ("{\"enabled\": " + juce::String (enabled ? "true" : "false") + ", \"port\": " + juce::String (port()) + "}");
    }

    int port() const { return controller.getPort(); }
    brovane::ctl::StandInController* operator->() { return &controller; }
    const brovane::ctl::StandInController* operator->() const { return &controller; }

    // Sends one message as a JSON line.
    bool send (const juce::var& message) { return controller.sendLine (juce::JSON::toString (message, true)); }

    // The types of the lines received so far, in order.
    juce::StringArray types() const
    {
        juce::StringArray t;
        for (const auto& line : controller.getLines())
            t.add (line.message.getProperty ("t", {}).toString());
        return t;
    }

    // The last received line of a type (undefined when none).
    juce::var last (const juce::String& type) const
    {
        juce::var found;
        for (const auto& line : controller.getLines())
            if (line.message.getProperty ("t", {}).toString() == type)
                found = line.message;
        return found;
    }

    // Waits for the handshake's five lines.
    bool waitForHandshake (int timeoutMs = 5000)
    {
        return controller.waitForType ("state", timeoutMs) >= 0;
    }

    bool started = false;

private:
    brovane::ctl::StandInController controller;
};
} // namespace bridgetest
