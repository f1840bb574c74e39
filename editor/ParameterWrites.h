#pragma once

// Parameter access of the editor's wiring: a slot parameter looked up by base id, its plain
// value, and the gesture write every editor action makes (begin, set the normalised value
// notifying the host, end: one automation gesture and one undo step). A parameter the tree
// lacks is never written and reads as absent.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace brovane::wiring
{
// The slot's parameter of that base id (slot index 0..9), or null.
juce::RangedAudioParameter* slotParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot);

// Plain value of the parameter: its normalised value clamped to 0..1, converted and snapped.
double plainValueOf (const juce::RangedAudioParameter& parameter);
std::optional<double> plainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot);
std::optional<float> normalisedValue (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot);

// Begin, set normalised (host notified), end. False (nothing written) for null.
bool gestureWrite (juce::RangedAudioParameter* parameter, float normalised);
// The same for a plain value, clamped to the range and snapped to a legal value first.
bool gestureWritePlain (juce::RangedAudioParameter* parameter, double plain);

bool gestureWrite (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot, float normalised);
bool gestureWritePlain (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot, double plain);
} // namespace brovane::wiring
