/*
    The info boxes' texts: a bold title and a paragraph for each control role, worded for the
    circuit the focused slot runs.
*/
#pragma once

#include "controls/ControlRoles.h"

namespace brovane
{
struct HelpText
{
    juce::String title, paragraph; // both empty: the role has no info box
};

// The help text of a role as seen on a circuit (0..8). Another circuit index matches only the
// rows written for every circuit; the CHARACTER sentence uses the nearest end of the table.
HelpText helpTextFor (const ControlRole& role, int circuitIndex);
} // namespace brovane
