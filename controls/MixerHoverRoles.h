/*
    The control roles of the parallel mixer's areas, for the info boxes over the docked panel:
    the SEND knobs, DETACH and CLOSE, and on each strip its value box, its head and its body.
*/
#pragma once

#include "controls/ControlRoles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane
{
class MixerPanel;

// The role at a point in the panel's coordinates, or empty where the panel has no control.
ControlRole mixerHoverId (MixerPanel& panel, juce::Point<int> point);
} // namespace brovane
