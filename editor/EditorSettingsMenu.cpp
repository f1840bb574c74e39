// The settings menu behind the wrench key, through the SettingsMenu unit (editor/SettingsMenu.h):
// the manual, the target zone and info boxes switched on and off, and the update check.
#include "TarnelCompressorEditor.h"

#include "editor/SettingsMenu.h"
#include "processor/TarnelCompressorProcessor.h"

void TarnelCompressorEditor::showSettingsPanel (bool show)
{
    if (! show)
    {
        settingsMenu.reset();
        return;
    }

    SettingsMenu::Hooks hooks;
    if (updateChecker != nullptr)
    {
        auto* checker = updateChecker;
        hooks.updateState = [checker] { return checker->getState(); };
        hooks.latestVersion = [checker] { return checker->getLatestVersion(); };
        hooks.startDownload = [checker] { checker->startDownload(); };
        hooks.requestCheck = [checker] (bool force) { checker->requestCheck (force); };
    }
    hooks.refreshPresetDisplay = [this] {
        showTargetZone = settingsMenu != nullptr && settingsMenu->showsTargetZone();
        refreshPresetDisplay();
    };
    hooks.hideHelpCard = [this] {
        showInfoBoxes = false;
        helpCard.setVisible (false);
    };

    settingsMenu = std::make_unique<SettingsMenu> (processor.parameters.state, std::move (hooks));
    settingsMenu->showSettingsPanel (wrenchButton, menuLookAndFeel);
}
