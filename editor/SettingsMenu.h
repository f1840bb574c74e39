/*
    The settings menu behind the wrench button: the online manual, the target gain-reduction
    zone and the info boxes switched on and off, and the update check (or the update itself
    once a newer version is known). The two switches live in the processor's state tree as
    "grZoneOff" and "helpOff", so they travel with the host's project; they are written
    without undo.

    The update checker and the editor's reactions come in as functions, so the menu's logic
    runs the same over the shared checker and under tests.
*/
#pragma once

#include "update/UpdateChecker.h"
#include "update/UpdateChipContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SettingsMenu
{
public:
    enum ItemId
    {
        openManualItem = 1,
        targetZoneItem = 2,
        infoBoxesItem = 3,
        updateItem = 6
    };

    struct Hooks
    {
        std::function<tnl::upd::UpdateState()> updateState; // unset: Idle
        std::function<juce::String()> latestVersion;
        std::function<void()> startDownload;
        std::function<void (bool force)> requestCheck;
        // Opens a page in the default browser; false when that failed. Unset: the system's.
        std::function<bool (const juce::URL&)> openBrowser;
        // Tells the user something went wrong. Unset: an asynchronous message box.
        std::function<void (const juce::String&)> showMessage;
        std::function<void()> refreshPresetDisplay; // shows or clears the target zone
        std::function<void()> hideHelpCard;         // the info boxes were switched off
        // The manual's web site ("https://host"). Unset: the build's setting.
        std::function<juce::String()> manualSite;
    };

    // Reads the two switches from the state tree (missing properties: both on).
    SettingsMenu (juce::ValueTree stateTree, Hooks hooks);

    bool showsTargetZone() const noexcept { return showTargetZone; }
    bool showsInfoBoxes() const noexcept { return showInfoBoxes; }

    // The menu's items, in order: 1, 2 (ticked with the zone), 3 (ticked with the boxes), a
    // separator, 6.
    juce::PopupMenu buildMenu() const;
    // "Update to <latest>..." while an update is available, else "Check for Updates".
    juce::String updateItemText() const;
    int checkerState() const;

    // Width of the menu: the widest of the first three items at the standard item height 22,
    // plus the look-and-feel's border on both sides.
    static int menuWidth (juce::LookAndFeel& lookAndFeel);
    // The area the menu opens at: 2 px below the wrench (screen bounds), right-aligned with it.
    static juce::Rectangle<int> menuTargetArea (juce::Rectangle<int> wrenchOnScreen, int width);

    // Opens the menu asynchronously under the wrench, drawn by the menu look-and-feel; the
    // choice arrives at handleSettingsMenuResult unless this object is gone by then.
    void showSettingsPanel (juce::Component& wrench, juce::LookAndFeel& menuLookAndFeel);
    // The callback that showSettingsPanel gives the menu: ignores results after destruction.
    std::function<void (int)> resultCallback();

    // Acts on the chosen item (0: dismissed, nothing happens).
    void handleSettingsMenuResult (int itemId);

    // The manual's address: a site followed by the manual's path; empty for an empty site.
    static juce::String manualAddress (const juce::String& site);
    // The site the build names (empty unless set when configuring).
    static juce::String buildManualSite();
    static constexpr const char* manualPath = "/pages/kv5r-manual-646186";
    static constexpr const char* manualFailedMessage = "Could not open the manual";

private:
    void openManual();
    void setStateFlag (const char* name, bool value);

    juce::ValueTree state;
    Hooks hooks;
    bool showTargetZone = true, showInfoBoxes = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsMenu)
    JUCE_DECLARE_NON_COPYABLE (SettingsMenu)
};
