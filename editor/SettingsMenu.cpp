/*
 * Builds the settings menu, opens it under the wrench and carries out the item picked. The menu is
 * made afresh for each opening, so its ticks and update text are current, and the chosen id comes
 * back later through an asynchronous callback. Two display switches live in fields and are
 * mirrored, inverted, in the state tree. Links to the rest of the editor are optional hooks, and
 * an unset one is skipped or replaced by a default.
 */
#include "SettingsMenu.h"

#ifndef KV5R_MANUAL_SITE
#define KV5R_MANUAL_SITE ""
#endif

namespace
{
constexpr int standardItemHeight = 22;
const char* const grZoneOff = "grZoneOff";
const char* const helpOff = "helpOff";
} // namespace

// Copies of a ValueTree share their data, so flags written through state reach the caller's tree
// as well.
SettingsMenu::SettingsMenu (juce::ValueTree stateTree, Hooks menuHooks)
    : state (std::move (stateTree))
    , hooks (std::move (menuHooks))
{
    // The tree stores the off positions, so a state without these properties starts with both
    // displays on.
    showTargetZone = ! (bool) state.getProperty (grZoneOff, false);
    showInfoBoxes = ! (bool) state.getProperty (helpOff, false);
}

int SettingsMenu::checkerState() const
{
    return (int) (hooks.updateState ? hooks.updateState() : tnl::upd::UpdateState::Idle);
}

juce::String SettingsMenu::updateItemText() const
{
    return tnl::upd::updateMenuItemText (checkerState(), hooks.latestVersion ? hooks.latestVersion() : juce::String());
}

juce::PopupMenu SettingsMenu::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (openManualItem, "Open Manual", true, false);
    menu.addItem (targetZoneItem, "Show Target Gain Reduction", true, showTargetZone);
    menu.addItem (infoBoxesItem, "Show Info Boxes", true, showInfoBoxes);
    menu.addSeparator();
    menu.addItem (updateItem, updateItemText(), true, false);
    return menu;
}

int SettingsMenu::menuWidth (juce::LookAndFeel& lookAndFeel)
{
    const juce::PopupMenu::Options options;
    int widest = 0;
    for (const char* text : { "Open Manual", "Show Target Gain Reduction", "Show Info Boxes" })
    {
        int w = 0, h = 0;
        lookAndFeel.getIdealPopupMenuItemSizeWithOptions (text, false, standardItemHeight, w, h, options);
        widest = juce::jmax (widest, w);
    }
    // The border counts on both sides: a widest label of 180 with a border of 2 gives 184.
    return widest + 2 * lookAndFeel.getPopupMenuBorderSizeWithOptions (options);
}

juce::Rectangle<int> SettingsMenu::menuTargetArea (juce::Rectangle<int> wrench, int width)
{
    // Lines the menu's right edge up with the wrench's. With the wrench's right at 630, its bottom
    // at 40 and a width of 200, the area starts at 430, 42.
    return { wrench.getRight() - width, wrench.getBottom() + 2, width, 1 };
}

std::function<void (int)> SettingsMenu::resultCallback()
{
    // The menu may be answered after this object is gone; the weak reference then yields null and
    // the choice is dropped.
    juce::WeakReference<SettingsMenu> self (this);
    return [self] (int itemId) {
        if (auto* menu = self.get())
            menu->handleSettingsMenuResult (itemId);
    };
}

void SettingsMenu::showSettingsPanel (juce::Component& wrench, juce::LookAndFeel& menuLookAndFeel)
{
    auto menu = buildMenu();
    menu.setLookAndFeel (&menuLookAndFeel);
    const int width = menuWidth (menuLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea (menuTargetArea (wrench.getScreenBounds(), width))
                            .withMinimumWidth (width),
                        resultCallback());
}

void SettingsMenu::handleSettingsMenuResult (int itemId)
{
    switch (itemId)
    {
        case openManualItem:
            openManual();
            break;

        case targetZoneItem:
            showTargetZone = ! showTargetZone;
            // The field and the tree change before the refresh, so the display is redrawn from the
            // new setting.
            setStateFlag (grZoneOff, ! showTargetZone);
            if (hooks.refreshPresetDisplay)
                hooks.refreshPresetDisplay();
            break;

        case infoBoxesItem:
            showInfoBoxes = ! showInfoBoxes;
            setStateFlag (helpOff, ! showInfoBoxes);
            if (! showInfoBoxes && hooks.hideHelpCard)
                hooks.hideHelpCard();
            break;

        case updateItem:
            // The state is asked for again here, as it may have changed while the menu was open.
            // When a download is due but its hook is unset, nothing happens; no check is made
            // instead.
            if (tnl::upd::updateMenuItemAction (checkerState()) == tnl::upd::UpdateChipAction::startDownload)
            {
                if (hooks.startDownload)
                    hooks.startDownload();
            }
            else if (hooks.requestCheck)
            {
                hooks.requestCheck (true);
            }
            break;

        // Includes 0, which JUCE passes when the menu is dismissed without a choice.
        default:
            break;
    }
}

juce::String SettingsMenu::manualAddress (const juce::String& site)
{
    // Blanks go first so that slashes in front of them are found too: "site// " becomes "site"
    // before manualPath is added.
    const auto trimmed = site.trim().trimCharactersAtEnd ("/");
    return trimmed.isEmpty() ? juce::String() : trimmed + manualPath;
}

juce::String SettingsMenu::buildManualSite()
{
    return KV5R_MANUAL_SITE;
}

void SettingsMenu::openManual()
{
    const auto address = manualAddress (hooks.manualSite ? hooks.manualSite() : buildManualSite());
    bool opened = false;
    if (address.isNotEmpty())
    {
        const juce::URL url (address);
        opened = hooks.openBrowser ? hooks.openBrowser (url) : url.launchInDefaultBrowser();
    }
    // An empty address and a browser that did not open both fall through to the same message.
    if (opened)
        return;

    if (hooks.showMessage)
        hooks.showMessage (manualFailedMessage);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "KV-5R", manualFailedMessage);
}

// No undo manager is passed, so undo does not flip these display settings.
void SettingsMenu::setStateFlag (const char* name, bool value)
{
    // ValueTree notifies its listeners only when the value changes.
    state.setProperty (name, value, nullptr);
}
