#pragma once

// The id scheme of the host parameters, without JUCE. Every subsystem addresses a parameter
// only through the string ids formed here: a per-slot control has a base id that slot 1 uses
// as it is and slots 2 to 10 extend with "_s" and the slot number; section controls append the
// section number and, for returns and sends, "_" and the lane number. The hosts derive their
// parameter identities from these ids, so they must never change.

#include "processor/ids/SlotBaseIds.h"

#include <array>
#include <string>
#include <string_view>

namespace ParameterCounts
{
constexpr int slots = 10;                              // chain slots
constexpr int sections = 5;                            // parallel sections
constexpr int lanes = 6;                               // branch lanes per section
constexpr int perSlotBlock = SlotBaseIds::numInBlock;  // per-slot parameters declared in each slot block
constexpr int perSlot = (int) SlotBaseIds::all.size(); // per-slot parameters including the lane
constexpr int perSection = 15;                         // drive, out, dry, six returns, six sends
constexpr int total = 2 + slots * perSlotBlock + sections + slots + sections * perSection;
} // namespace ParameterCounts

static_assert (ParameterCounts::total == 432, "the host parameters never change");
static_assert (ParameterCounts::perSlotBlock == 34 && ParameterCounts::perSlot == 35);

namespace ParameterIdScheme
{
// The per-slot base ids, in the order used to visit every parameter of one slot (the order of
// SlotControls::rows).
inline constexpr const std::array<const char*, ParameterCounts::perSlot>& slotBaseIds = SlotBaseIds::all;

constexpr bool noBaseIdHoldsSlotSuffix()
{
    for (const auto* id : slotBaseIds)
        if (std::string_view (id).find ("_s") != std::string_view::npos)
            return false;
    return true;
}
static_assert (noBaseIdHoldsSlotSuffix(), "baseIdOf cuts a per-slot id at its first \"_s\"");

// The prefixes of the controls a section has once (the legacy blend first) and once per lane.
constexpr std::array<const char*, 4> sectionPrefixes { "sectionMix", "sectionDrive", "sectionOut", "sectionDry" };
constexpr std::array<const char*, 2> sectionLanePrefixes { "sectionRet", "sectionSend" };

// Id of a per-slot parameter: the base id for slot index 0 (or below), else baseId + "_s" + (slotIndex + 1).
std::string slotId (std::string_view baseId, int slotIndex);

// Display name of a per-slot parameter: the base name for slot index 0 (or below), else baseName + " " + (slotIndex + 1).
std::string slotName (std::string_view baseName, int slotIndex);

// The base id of a per-slot id (everything before the first "_s").
std::string_view baseIdOf (std::string_view parameterId);

// Id of a section parameter: prefix + section number (1..5), e.g. "sectionDrive3".
std::string sectionId (std::string_view prefix, int section);

// Id of a lane parameter of a section: prefix + section (1..5) + "_" + lane (1..6), e.g. "sectionRet3_4".
std::string sectionLaneId (std::string_view prefix, int section, int lane);
} // namespace ParameterIdScheme
