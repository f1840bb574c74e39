#pragma once

// What the editor's update chip shows for a state of the update checker, and what a click on
// it does. Pure functions of the checker's readings, so every editor shows the same chip.

#include <juce_core/juce_core.h>

namespace tnl::upd
{

struct UpdateChipContent
{
    juce::String text;
    bool visible = false;
    bool toggled = false;
    juce::String tooltip;
};

enum class UpdateChipAction
{
    none,
    forcedCheck,
    startDownload,
    openDownloadPage
};

// The chip for a state (0 to 9), the checker's manual flag, its latest version, its status
// message and its download percentage.
UpdateChipContent updateChipContent (int state, bool manual, const juce::String& latest,
                                     const juce::String& message, int percent);

// What a click on the chip does in a state.
UpdateChipAction updateChipAction (int state);

// The settings menu's update item: its text, and what choosing it does (a download in state
// 3, else a forced check).
juce::String updateMenuItemText (int state, const juce::String& latest);
UpdateChipAction updateMenuItemAction (int state);

// States whose chip hides again 5000 ms after it was shown by a manual check.
bool updateChipHidesByItself (int state);

} // namespace tnl::upd
