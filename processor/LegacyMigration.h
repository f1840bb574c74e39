#pragma once

// Conversion of the older parallel routing to branch lanes. The older routing put each slot
// on rail A or B ("slotRail") and blended the two rails of a section with one control
// ("sectionMix" n); the audio path reads only lanes ("slotLane"), per-lane returns and sends,
// a dry return, a drive and an output per section. States and user presets written before
// lanes existed, and factory chain presets (whose blends become returns), go through here.
//
// The conversion only reads and writes values by parameter id, so it runs on the live
// parameter tree of a processor as well as on a detached tree of PARAM children.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Access to the routing values by parameter id, in natural units.
class LegacyRoutingValues
{
public:
    virtual ~LegacyRoutingValues() = default;
    // The present value in natural units; nothing when the parameter does not exist.
    virtual std::optional<float> read (const juce::String& parameterId) const = 0;
    // Stores a value in natural units; a parameter that does not exist is skipped.
    virtual void write (const juce::String& parameterId, float value) = 0;
};

// Derives lanes (from the rails when fromRails is set, else from the present lanes) and the
// section returns, dry, drive, output and sends from the lanes and the legacy blends.
void migrateLegacyRouting (LegacyRoutingValues& values, bool fromRails);

// The same on a processor's parameters: every write goes to the parameter with a host
// notification and without a change gesture. Message thread.
void migrateLegacyRouting (juce::AudioProcessorValueTreeState& parameters, bool fromRails);

// The same on a detached tree whose PARAM children carry "id" and "value" (natural units);
// a child that is missing is neither read (its default stands in) nor written.
void migrateLegacyRouting (juce::ValueTree& parameterTree, bool fromRails);
