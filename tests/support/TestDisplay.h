#pragma once

// Whether the run has a display to open windows and menus on (./kv5r test starts a virtual
// one). Painting, snapshots and simulated clicks work without one; a window or a popup menu
// on the desktop does not (a menu's placement reads the display and crashes without it), so
// the tests that open them skip when this is false.
#include <juce_gui_basics/juce_gui_basics.h>

inline bool haveTestDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
