/*
    Icon outlines of the top-bar capsule buttons, parsed once from their path data.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane
{
enum class CapsuleIcon
{
    bypass,
    undo,
    redo,
    save
};

// The icon's outline in its own design units (79.39 x 86.8 for bypass, 24 x 24 otherwise).
const juce::Path& capsuleIconPath (CapsuleIcon icon);
} // namespace brovane
