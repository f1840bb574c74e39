/*
 * Turns an optional JSON file into the bridge's on/off switch and port. loadBridgeSettings finds
 * the path, reads the text under a size limit and passes it to parseBridgeSettings, which starts
 * from the defaults and overwrites the keys it finds. A reason collected along the way decides
 * whether a line is printed.
 */
#include "BridgeSettings.h"

#include "BridgeProtocol.h"
#include "platform/BoundedTextFile.h"
#include "platform/JsonGuard.h"

#include <cmath>
#include <iostream>

namespace brovane::link
{
juce::File bridgeSettingsFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // Without a known folder the result is an empty juce::File instead of a path built on nothing.
    if (folder.getFullPathName().isEmpty())
        return {};
    return folder.getChildFile ("Brovane").getChildFile ("bridge.json");
}

BridgeSettings parseBridgeSettings (const juce::String& text, juce::String* refusal)
{
    BridgeSettings settings;
    const auto parsed = tnl::platform::parseGuardedJson (text, maxJsonDepth);
    // A plain pointer into parsed, so it is valid only while parsed lives.
    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
    {
        if (refusal != nullptr)
            *refusal = "is not a JSON object";
        return settings;
    }

    if (object->hasProperty ("enabled"))
        settings.enabled = (bool) object->getProperty ("enabled");

    if (object->hasProperty ("port"))
    {
        // Read as a double and clamped there: a huge number would not fit an int.
        const double port = (double) object->getProperty ("port");
        // The cast drops a fraction: 9006.7 gives 9006, while 80 is raised to 1024.
        if (std::isfinite (port))
            settings.port = (int) juce::jlimit (1024.0, 65535.0, port);
    }

    return settings;
}

BridgeSettings loadBridgeSettings()
{
    using tnl::platform::TextFileStatus;
    const auto file = bridgeSettingsFile();
    const auto read = tnl::platform::readBoundedTextFile (file, (size_t) maxSettingsFileBytes);

    juce::String refusal;
    BridgeSettings settings;

    switch (read.status)
    {
        // Returns before the message below, because having no file is normal.
        case TextFileStatus::missing: return {};
        case TextFileStatus::read: settings = parseBridgeSettings (read.text, &refusal); break;
        case TextFileStatus::notRegular: refusal = "is not a regular file"; break;
        case TextFileStatus::tooLarge: refusal = "is larger than 64 KiB"; break;
        case TextFileStatus::failed: refusal = "cannot be read"; break;
        case TextFileStatus::notText: refusal = "is not UTF-8 text"; break;
    }

    if (refusal.isNotEmpty())
        std::cerr << "[bridge] " << file.getFullPathName() << " " << refusal << ", using the defaults" << std::endl;
    return settings;
}
} // namespace brovane::link
