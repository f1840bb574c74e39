/*
    The control-role vocabulary: the short lower-case names that identify every interactive
    control of the editor. The info boxes look up their texts by role, the hover tracking maps
    components to roles, and the controller bridge names its catalog rows, knob art and nudge
    requests by the same strings. This table is the one list of them all.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace brovane
{
// A role: lower-case ASCII letters, digits and underscores, compared by exact equality.
using ControlRole = juce::String;

// Where a role is used. A role may belong to several of these.
enum ControlRoleUse : std::uint8_t
{
    roleOfEditor = 1,  // registered on an editor control (the hover map)
    roleOfMixer = 2,   // reported by the docked mixer panel's hit test
    roleOfCatalog = 4, // a row of the controller's control catalog
    roleOfKnob = 8     // names one of the editor's knobs (the controller's knob filmstrips)
};

struct ControlRoleInfo
{
    const char* name;
    std::uint8_t uses; // ControlRoleUse bits
    int catalogRow;    // 1..31: position in the control catalog; 0 when not a catalog row
};

// Every role, each once: the editor's roles in registration order, then the mixer's roles,
// then the two roles only the catalog has.
const std::vector<ControlRoleInfo>& controlRoleTable();

// The record of a role, or null when the name is no role.
const ControlRoleInfo* findControlRole (const juce::String& name);

// Whether the name is a role of the table.
bool isControlRole (const juce::String& name);

// The catalog's roles in catalog order (31 names).
juce::StringArray catalogRoles();

// Whether a string has the form of a role (non-empty; a-z, 0-9 and '_' only).
bool isRoleName (const juce::String& name);

// Named roles the editor's own code refers to.
namespace roles
{
inline constexpr const char* threshold = "threshold";
inline constexpr const char* character = "character";
inline constexpr const char* chainChip = "chain_chip";
inline constexpr const char* chainAdd = "chain_add";
inline constexpr const char* chainRemove = "chain_remove";
inline constexpr const char* chainMode = "chain_mode";
inline constexpr const char* chainRouter = "chain_router";
inline constexpr const char* settings = "settings";
} // namespace roles
} // namespace brovane
