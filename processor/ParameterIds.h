#pragma once

// The id and display-name scheme of the host parameters. Every subsystem addresses a parameter
// only through the string ids formed here: a per-slot control has a base id that slot 1 uses
// as it is and slots 2 to 10 extend with "_s" and the slot number; section controls append the
// section number and, for returns and sends, "_" and the lane number. The hosts derive their
// parameter identities from these ids, so they must never change.

#include "processor/slot/SlotControls.h"

#include <juce_core/juce_core.h>

namespace ParameterCounts
{
constexpr int slots = 10;                              // chain slots
constexpr int sections = 5;                            // parallel sections
constexpr int lanes = 6;                               // branch lanes per section
constexpr int perSlotBlock = SlotControls::numInBlock; // per-slot parameters declared in each slot block
constexpr int perSlot = SlotControls::numRows;         // per-slot parameters including the lane
constexpr int perSection = 15;                         // drive, out, dry, six returns, six sends
constexpr int total = 2 + slots * perSlotBlock + sections + slots + sections * perSection;
} // namespace ParameterCounts

static_assert (ParameterCounts::total == 432, "the host parameters never change");
static_assert (ParameterCounts::perSlotBlock == 34 && ParameterCounts::perSlot == 35);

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
