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

// What read() gives once it has given the same four times in a row, 50 ms apart, the message
// loop running meanwhile (a window manager places and moves windows in its own time): about
// three seconds at most, then its latest answer.
template <typename Read>
auto steadyValue (Read read)
{
    auto value = read();
    for (int same = 0, i = 0; same < 4 && i < 60; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const auto now = read();
        same = now == value ? same + 1 : 0;
        value = now;
    }
    return value;
}
