/*
 * Turns the checker's state number into the chip's look, its click action and the menu item,
 * keeping no state of its own. The numbers are the values of UpdateState, so reordering that enum
 * would change what is shown and done here. Each function tests the number separately, so a new
 * state has to be considered in all of them.
 */
#include "UpdateChipContent.h"

namespace tnl::upd
{

UpdateChipContent updateChipContent (int state, bool manual, const juce::String& latest,
                                     const juce::String& message, int percent)
{
    UpdateChipContent c;
    switch (state)
    {
        case 1:
            c.text = "CHECKING...";
            // An automatic check stays out of sight; the text is filled in regardless.
            c.visible = manual;
            break;
        case 2:
            c.text = "UP TO DATE";
            c.visible = manual;
            break;
        case 3:
            c.text = "UPDATE " + latest;
            c.visible = c.toggled = true;
            c.tooltip = "Click to download and install";
            break;
        case 4:
            c.text = "DOWNLOADING " + juce::String (percent) + "%";
            c.visible = true;
            break;
        case 5:
            c.text = "VERIFYING...";
            c.visible = true;
            break;
        case 7:
            c.text = "CLOSE DAW TO INSTALL";
            c.visible = c.toggled = true;
            c.tooltip = "Installed. Restart your DAW to use " + latest;
            break;
        case 8:
            c.text = "UPDATE FAILED";
            c.visible = true;
            c.tooltip = message;
            break;
        case 9:
            c.text = "CHECK FAILED";
            c.visible = manual;
            c.tooltip = message;
            break;
        default: break; // 0, the never entered 6, and anything outside 0 to 9
    }
    return c;
}

UpdateChipAction updateChipAction (int state)
{
    switch (state)
    {
        case 0:
        case 2:
        case 9: return UpdateChipAction::forcedCheck;
        case 3: return UpdateChipAction::startDownload;
        case 8: return UpdateChipAction::openDownloadPage;
        // While a job runs (1, 4, 5) or once the installer has started (7), a click does nothing.
        default: return UpdateChipAction::none;
    }
}

juce::String updateMenuItemText (int state, const juce::String& latest)
{
    return state == 3 ? "Update to " + latest + "..." : juce::String ("Check for Updates");
}

UpdateChipAction updateMenuItemAction (int state)
{
    // Unlike the chip, the menu offers a forced check in every state but 3; requestCheck drops it
    // if the worker is busy.
    return state == 3 ? UpdateChipAction::startDownload : UpdateChipAction::forcedCheck;
}

bool updateChipHidesByItself (int state)
{
    // A failed update (8) stays on show, since its click leads to the download page.
    return state == 2 || state == 9;
}

} // namespace tnl::upd
