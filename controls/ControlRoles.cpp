/*
 * Holds the role table and answers questions about it by name, by catalog position and by
 * spelling. The rows are copied once into a constant vector, which the name and catalog lookups
 * scan from the front; the spelling check does not consult it. A new role therefore needs just a
 * row here, plus a catalog number if the controller's catalog is to list it.
 */
#include "ControlRoles.h"

namespace brovane
{
namespace
{
// These must stay constexpr: E | C is an int, and the braces below accept it for the 8-bit uses
// field only because it is a constant that fits. E | C | K is 1 + 4 + 8 = 13.
constexpr std::uint8_t E = roleOfEditor, M = roleOfMixer, C = roleOfCatalog, K = roleOfKnob;

// name, uses, catalog row. The catalog's row numbers give its fixed order.
const ControlRoleInfo roleRows[] = {
    // Editor controls, in the order the editor registers them.
    { "threshold", E | C | K, 1 },
    { "ratio", E | C | K, 5 },
    { "makeup", E | C | K, 4 },
    { "knee", E | C | K, 10 },
    { "attack", E | C | K, 2 },
    { "release", E | C | K, 3 },
    { "character", E | C | K, 9 },
    { "mix", E | C | K, 8 },
    { "input", E | C | K, 6 },
    { "output", E | C | K, 7 },
    { "sc_hpf", E | C | K, 11 },
    { "sc_lpf", E | C | K, 12 },
    { "time_constant", E | C | K, 13 },
    { "dc_threshold", E, 0 },
    { "ar_select", E | C | K, 19 },
    { "threshold_b", E | C | K, 26 },
    { "time_constant_b", E | C | K, 27 },
    { "makeup_b", E | C | K, 28 },
    { "ctrl_link", E | C, 25 },
    { "auto_gain", E | C, 14 },
    { "auto_release", E | C, 15 },
    { "out_comp", E | C, 21 },
    { "sc_panel", E, 0 },
    { "sc_internal", E, 0 },
    { "sc_external", E | C, 23 },
    { "sc_listen", E | C, 22 },
    { "sc_off", E | C, 24 },
    { "opto_comp", E, 0 },
    { "opto_limit", E, 0 },
    { "all_in", E | C, 16 },
    { "ratio_btn", E, 0 },
    { "stereo_mode", E | C, 18 },
    { "audio_mode", E | C, 20 },
    { "circuit", E | C, 31 },
    { "chain_chip", E, 0 },
    { "chain_add", E, 0 },
    { "chain_remove", E, 0 },
    { "chain_mode", E, 0 },
    { "chain_router", E, 0 },
    { "meter", E, 0 },
    { "graph", E, 0 },
    { "expand", E, 0 },
    { "hist_zoom", E, 0 },
    { "hist_pause", E, 0 },
    { "history", E, 0 },
    { "preset_prev", E, 0 },
    { "preset_next", E, 0 },
    { "preset_name", E, 0 },
    { "preset_a", E, 0 },
    { "preset_b", E, 0 },
    { "settings", E, 0 },
    // In the editor the plug-in's bypass key; in the catalog the slot's own bypass.
    { "bypass", E | C, 30 },
    { "undo", E, 0 },
    { "redo", E, 0 },
    // The docked mixer panel's areas.
    { "mix_send", M, 0 },
    { "mix_detach", M, 0 },
    { "mix_close", M, 0 },
    { "mix_mute", M, 0 },
    { "slot_bypass", M, 0 },
    { "mix_chip", M, 0 },
    { "mix_drive", M, 0 },
    { "mix_return", M, 0 },
    { "mix_series", M, 0 },
    { "mix_dry", M, 0 },
    { "mix_add", M, 0 },
    { "mix_master", M, 0 },
    // Catalog rows with no editor control of their own.
    { "opto_mode", C, 17 },
    { "knee_b", C, 29 },
};
} // namespace

const std::vector<ControlRoleInfo>& controlRoleTable()
{
    // Built on the first call and never changed afterwards, so the pointers findControlRole()
    // hands out stay valid until the program shuts down.
    static const std::vector<ControlRoleInfo> table (std::begin (roleRows), std::end (roleRows));
    return table;
}

const ControlRoleInfo* findControlRole (const juce::String& name)
{
    // The comparison is case-sensitive, so "Threshold" finds nothing.
    for (const auto& row : controlRoleTable())
        if (name == row.name)
            return &row;
    return nullptr;
}

bool isControlRole (const juce::String& name)
{
    return findControlRole (name) != nullptr;
}

juce::StringArray catalogRoles()
{
    juce::StringArray names;
    int row = 1;
    // Looks for row 1, then 2, and so on, and stops at the first number that no role carries, here
    // 32. The numbers must stay without gaps, since a missing 17 would end the list after 16
    // names. Of two roles with the same number only the earlier is listed, and roles with 0 are
    // never reached.
    for (bool found = true; found; ++row)
    {
        found = false;
        for (const auto& info : controlRoleTable())
            if (info.catalogRow == row)
            {
                names.add (info.name);
                found = true;
                break;
            }
    }
    return names;
}

bool isRoleName (const juce::String& name)
{
    // The empty string needs its own test because containsOnly() accepts it. Passing says nothing
    // about membership: "foo_1" has the right form but is no role.
    return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_");
}
} // namespace brovane
