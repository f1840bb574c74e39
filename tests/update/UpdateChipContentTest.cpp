// The chip's content for every state, with and without a manual check, and its click actions.
#include "update/UpdateChipContent.h"

#include <gtest/gtest.h>

using tnl::upd::UpdateChipAction;

// Pins down what the update chip and the settings menu item show and do for each update state,
// passed as a plain int. One table drives the content, click action and self-hiding functions
// together, so a row describes the whole chip for one state. The menu item is checked separately
// because it follows its own, simpler rule.
TEST (UpdateChip, ContentTable)
{
    struct Row
    {
        int state;
        // Changes visibility alone, and only for states 1, 2 and 9: their texts stay hidden after
        // an automatic check and appear after a manual one.
        bool manual;
        const char* text;
        bool visible;
        bool toggled;
        const char* tooltip;
        UpdateChipAction click;
    };
    const juce::String latest ("1.0.120"), message ("Could not reach the update server");
    // The states run from 0 to 9. The rows for -1 and 10 sit just outside and expect an empty,
    // hidden chip whose click does nothing.
    const Row rows[] = {
        { 0, false, "", false, false, "", UpdateChipAction::forcedCheck },
        { 0, true, "", false, false, "", UpdateChipAction::forcedCheck },
        { 1, false, "CHECKING...", false, false, "", UpdateChipAction::none },
        { 1, true, "CHECKING...", true, false, "", UpdateChipAction::none },
        { 2, false, "UP TO DATE", false, false, "", UpdateChipAction::forcedCheck },
        { 2, true, "UP TO DATE", true, false, "", UpdateChipAction::forcedCheck },
        { 3, false, "UPDATE 1.0.120", true, true, "Click to download and install", UpdateChipAction::startDownload },
        { 3, true, "UPDATE 1.0.120", true, true, "Click to download and install", UpdateChipAction::startDownload },
        { 4, false, "DOWNLOADING 42%", true, false, "", UpdateChipAction::none },
        { 5, true, "VERIFYING...", true, false, "", UpdateChipAction::none },
        { 6, true, "", false, false, "", UpdateChipAction::none },
        { 7, false, "CLOSE DAW TO INSTALL", true, true, "Installed. Restart your DAW to use 1.0.120", UpdateChipAction::none },
        { 8, false, "UPDATE FAILED", true, false, "Could not reach the update server", UpdateChipAction::openDownloadPage },
        { 9, false, "CHECK FAILED", false, false, "Could not reach the update server", UpdateChipAction::forcedCheck },
        { 9, true, "CHECK FAILED", true, false, "Could not reach the update server", UpdateChipAction::forcedCheck },
        { -1, true, "", false, false, "", UpdateChipAction::none },
        { 10, true, "", false, false, "", UpdateChipAction::none },
    };

    for (const auto& r : rows)
    {
        const auto c = tnl::upd::updateChipContent (r.state, r.manual, latest, message, 42);
        EXPECT_EQ (c.text, juce::String (r.text)) << r.state << r.manual;
        EXPECT_EQ (c.visible, r.visible) << r.state << r.manual;
        EXPECT_EQ (c.toggled, r.toggled) << r.state << r.manual;
        EXPECT_EQ (c.tooltip, juce::String (r.tooltip)) << r.state << r.manual;
        EXPECT_EQ (tnl::upd::updateChipAction (r.state), r.click) << r.state;
        EXPECT_EQ (tnl::upd::updateChipHidesByItself (r.state), r.state == 2 || r.state == 9);
    }
    // The ends of the progress range are printed as they are, and state 4 needs neither a version
    // nor a message.
    EXPECT_EQ (tnl::upd::updateChipContent (4, false, {}, {}, 0).text, "DOWNLOADING 0%");
    EXPECT_EQ (tnl::upd::updateChipContent (4, false, {}, {}, 100).text, "DOWNLOADING 100%");
}

TEST (UpdateChip, SettingsMenuItem)
{
    EXPECT_EQ (tnl::upd::updateMenuItemText (3, "1.0.120"), "Update to 1.0.120...");
    EXPECT_EQ (tnl::upd::updateMenuItemAction (3), UpdateChipAction::startDownload);
    // Only state 3 offers the install. Elsewhere the menu forces a check even where the chip acts
    // differently: state 8 opens the download page from the chip, and state 4 ignores a click
    // there.
    for (int s : { 0, 1, 2, 4, 5, 7, 8, 9 })
    {
        EXPECT_EQ (tnl::upd::updateMenuItemText (s, "1.0.120"), "Check for Updates") << s;
        EXPECT_EQ (tnl::upd::updateMenuItemAction (s), UpdateChipAction::forcedCheck) << s;
    }
}
