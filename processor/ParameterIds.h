#pragma once

// The parameter id scheme on JUCE strings: the same ids as processor/ids/ParameterIdScheme.h
// forms, for the processor, the editor, presets and the bridge.

#include "processor/ids/ParameterIdScheme.h"

#include <juce_core/juce_core.h>

// The 35 per-slot base ids, in the order used to visit every parameter of one slot (the
// order of SlotControls::rows).
// Built once on first use (thread-safe) and never changed.
const juce::StringArray& slotParameterBaseIds();

// Id of a per-slot parameter: the base id for slot index 0 (or below), else baseId + "_s" + (slotIndex + 1).
juce::String slotParameterId (const juce::String& baseId, int slotIndex);

// Display name of a per-slot parameter: the base name for slot index 0 (or below), else baseName + " " + (slotIndex + 1).
juce::String slotParameterName (const juce::String& baseName, int slotIndex);

// Splits a per-slot id back into its base id (everything before the first "_s").
juce::String slotParameterBaseId (const juce::String& parameterId);

// Id of a section parameter: prefix + section number (1..5), e.g. "sectionDrive3".
juce::String sectionParameterId (const juce::String& prefix, int section);

// Id of a lane parameter of a section: prefix + section (1..5) + "_" + lane (1..6), e.g. "sectionRet3_4".
juce::String sectionLaneParameterId (const juce::String& prefix, int section, int lane);

// Lane letter shown in display names: "A" for lane 1 up to "F" for lane 6.
juce::String sectionLaneLetter (int lane);
