#pragma once

// The state codec: the host state block written from the parameter tree and the processor's
// stored settings, and read back from an untrusted block into a tree that fits the parameters,
// with the conversion of states written before branch lanes existed.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace StateCodec
{
// What a state stores beside the parameters.
struct StoredSettings
{
    bool fetLegacyLevel = false;
    // Window scales; 0 when none is stored.
    float editorScale = 0.0f, mixerScale = 0.0f;
    // The controller link's identity; written only when the processor has a link.
    bool hasBridge = false;
    juce::String bridgeInstance, bridgeLabel;
};

// A block read back: the tree to replace the parameters' state with (one checked value per
// parameter, the stored settings as its properties), the settings, and whether the routing
// predates lanes. hasBridge is left false.
struct DecodedState
{
    juce::ValueTree tree;
    StoredSettings settings;
    bool needsRoutingMigration = false;
};

// Writes the parameter tree (a copy of the parameters' state) and the settings as a state block.
void encode (juce::ValueTree parameterState, const StoredSettings& settings, juce::MemoryBlock& destData);

// Reads a state block; nothing when it fails any check (it is then to change nothing).
std::optional<DecodedState> decode (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters);

// After the parameters took the decoded tree: converts routing stored before lanes existed.
// Message thread.
void migrate (juce::AudioProcessorValueTreeState& parameters, const DecodedState& decoded);
} // namespace StateCodec
