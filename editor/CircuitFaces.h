#pragma once

// The names a circuit's face shows: the circuit buttons' captions, the saturation voicing that
// ends the CHARACTER scale, the meter's label, and the circuit index a normalised circuitType
// value stands for.

#include "processor/dsp/CircuitRegistry.h"

#include <juce_core/juce_core.h>

namespace brovane::editorlayout
{
// "KV-D1" .. "KV-1B" for circuits 0..8 (an index outside is clamped).
juce::String circuitDisplayName (int circuit);

// "CRYSTAL", "PUNCH", ... "VELVET": each circuit's saturation voicing (index clamped).
juce::String voicingName (int circuit);

// The CHARACTER knob's tick labels: "CLEAN", an empty label, the voicing name.
juce::StringArray characterTickLabels (int circuit);

// The meter's label: "KV-76 BLUE" on the VintageFET, else the circuit's display name.
juce::String vuMeterLabel (int circuit);

// Circuit index of a normalised circuitType value: value x 8 rounded to nearest (ties to
// even), limited to 0..8 (the registry's conversion).
using ::circuitIndexFromNormalised;
} // namespace brovane::editorlayout
