#pragma once

// One loaded plug-in instance, as a VST3 host sees it: its description, its parameters (with
// the string ids of our own module mapped back from the VST3 numbers) and its bus layouts.

#include <juce_audio_processors/juce_audio_processors.h>

class PluginSession
{
public:
    // Loads the bundle's first plug-in; on failure error() says why.
    PluginSession (const juce::String& bundlePath, double sampleRate, int blockSize);

    bool ok() const noexcept { return instance != nullptr; }
    const juce::String& error() const noexcept { return errorText; }

    juce::AudioPluginInstance& plugin() { return *instance; }
    const juce::PluginDescription& description() const noexcept { return desc; }

    // True when the parameter numbers match our own module's ids.
    bool isOurModule() const noexcept { return ownIds; }
    // The id shown for a parameter: our string id, or the VST3 number of any other module.
    juce::String idOf (juce::AudioProcessorParameter& p) const;
    // A parameter by string id, VST3 number or display name; null when there is none.
    juce::AudioProcessorParameter* find (const juce::String& key) const;

    // Sets a parameter from natural-unit text through its own text-to-value conversion.
    juce::String setFromText (const juce::String& key, const juce::String& text);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription desc;
    juce::String errorText;
    std::map<juce::String, juce::String> ownIdByNumber;
    bool ownIds = false;
};

// Every string id of our module's layout (432 of them).
juce::StringArray allOwnParameterIds();
// The VST3 number the framework derives from a string id.
juce::uint32 vst3NumberFor (const juce::String& id);
