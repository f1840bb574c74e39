#pragma once

// The bridge settings file "Brovane/bridge.json" in the user's application-data folder
// (~/.config here). It is only read, never written.

#include <juce_core/juce_core.h>

namespace brovane::link
{
struct BridgeSettings
{
    bool enabled = true;
    int port = 9006;
};

/** The settings file's path (it need not exist). */
juce::File bridgeSettingsFile();

/** Settings from the text of a settings file: "enabled" (Boolean) and "port" (a number, clamped
    to 1024..65535; a non-finite one is ignored). Text that is not a JSON object, or nests too
    deep, keeps the defaults; refusal, when given, then says why. */
BridgeSettings parseBridgeSettings (const juce::String& text, juce::String* refusal = nullptr);

/** Settings from the file: defaults when it is missing; anything but a regular file, a file
    above 64 KiB, one that is not UTF-8 text or one that does not parse keeps the defaults and
    prints one "[bridge] " line on the standard error stream. */
BridgeSettings loadBridgeSettings();
} // namespace brovane::link
