/*
 * Loads a VST3 bundle and lets its parameters be addressed by readable text ids, although the
 * hosting knows them only by number. The constructor either creates the instance or leaves an
 * error text and no instance. It then hashes the ids of the shared scheme into a lookup table,
 * which idOf reads to turn numbers back into ids. find builds on idOf, and setFromText builds on
 * find, so these calls need a loaded instance.
 */
#include "PluginSession.h"

#include "processor/ids/ParameterIdScheme.h"

juce::StringArray allOwnParameterIds()
{
    namespace scheme = ParameterIdScheme;
    juce::StringArray ids { "chainSize", "bypass" };
    // Slots count from 0 here, while sections and lanes below count from 1.
    for (int s = 0; s < ParameterCounts::slots; ++s)
        for (const auto* base : scheme::slotBaseIds)
            ids.add (scheme::slotId (base, s));
    for (int n = 1; n <= ParameterCounts::sections; ++n)
    {
        for (const auto* prefix : scheme::sectionPrefixes)
            ids.add (scheme::sectionId (prefix, n));
        for (int j = 1; j <= ParameterCounts::lanes; ++j)
            for (const auto* prefix : scheme::sectionLanePrefixes)
                ids.add (scheme::sectionLaneId (prefix, n, j));
    }
    return ids;
}

juce::uint32 vst3NumberFor (const juce::String& id)
{
    // The framework hashes the id and clears the top bit for hosts that dislike negative ids.
    return (juce::uint32) id.hashCode() & 0x7fffffffu;
}

PluginSession::PluginSession (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    // getChildFile returns an absolute path unchanged, so both relative and absolute bundle paths
    // work.
    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
    {
        errorText = "no such bundle: " + bundlePath;
        return;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        errorText = "not a loadable VST3 bundle: " + bundlePath;
        return;
    }

    // Only the first plug-in type of a bundle is used, even if it holds several.
    desc = *found.getFirst();
    juce::String message;
    instance = format.createInstanceFromDescription (desc, sampleRate, blockSize, message);
    if (instance == nullptr)
    {
        errorText = "the plug-in failed to load: " + (message.isNotEmpty() ? message : bundlePath);
        return;
    }

    // Keys are decimal text because getParameterID gives the hosted number as a string.
    for (const auto& id : allOwnParameterIds())
        ownIdByNumber[juce::String (vst3NumberFor (id))] = id;

    int matched = 0;
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            matched += ownIdByNumber.count (hosted->getParameterID()) > 0 ? 1 : 0;
    // Text ids are used only on a complete two-way match. With one parameter more or fewer than
    // the table, ownIds is false and idOf reports plain numbers, so a chance hash match in another
    // plug-in cannot mislabel a parameter.
    ownIds = matched == instance->getParameters().size() && matched == (int) ownIdByNumber.size();
}

juce::String PluginSession::idOf (juce::AudioProcessorParameter& p) const
{
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p);
    if (hosted == nullptr)
        return juce::String (p.getParameterIndex());
    const auto number = hosted->getParameterID();
    if (ownIds)
        if (auto it = ownIdByNumber.find (number); it != ownIdByNumber.end())
            return it->second;
    return number;
}

juce::AudioProcessorParameter* PluginSession::find (const juce::String& key) const
{
    // Each pass covers all parameters before the next begins, so an id beats a raw number, and a
    // number beats a display name. Among equal names the first parameter wins.
    for (auto* p : instance->getParameters())
        if (idOf (*p) == key)
            return p;
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); hosted != nullptr && hosted->getParameterID() == key)
            return p;
    for (auto* p : instance->getParameters())
        if (p->getName (256) == key)
            return p;
    return nullptr;
}

juce::String PluginSession::setFromText (const juce::String& key, const juce::String& text)
{
    auto* p = find (key);
    if (p == nullptr)
        return "unknown parameter: " + key;

    const float normalised = p->getValueForText (text);
    // Must come before the clamp, which cannot bring a NaN into range.
    if (! std::isfinite (normalised))
        return "bad value for " + key + ": " + text;

    p->beginChangeGesture();
    // Finite values out of range land on the nearest end, such as 1.2 on 1.0, and count as
    // applied.
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    p->endChangeGesture();
    return {};
}
