#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "editor/CircuitFaces.h"
#include "editor/EditorKeys.h"
#include "editor/EditorScale.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "update/UpdateChipContent.h"

TarnelCompressorEditor::TarnelCompressorEditor (TarnelCompressorProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    presetStore = std::make_unique<PresetStore> (processor.parameters);

    const int focused = processor.focusedSlot.load();
    processor.setFocusedSlot (juce::jlimit (0, processor.getChainSize() - 1, focused));

    if (auto* bridge = processor.getBridge())
        bridge->notifyEditorOpened();

    setWantsKeyboardFocus (true);
    setResizable (true, true);
    if (auto* limits = getConstrainer())
        brovane::editorlayout::configureConstrainer (*limits);

    const float scale = brovane::editorlayout::initialEditorScale (processor.editorScale.load());
    uiScale = scale;
    const auto size = brovane::editorlayout::editorSizeForScale (scale);
    setSize (size.x, size.y);

    // The update chip, hidden until the checker has something to show.
    updateChecker = processor.getUpdateChecker();
    scheduleUpdateChipHide = [] (int ms, std::function<void()> fn) { juce::Timer::callAfterDelay (ms, std::move (fn)); };
    updateChip.getProperties().set ("style", "capsule");
    addChildComponent (updateChip);
    updateChip.onClick = [this] { onUpdateChipClicked(); };
    layoutUpdateChip();
    if (updateChecker != nullptr)
    {
        updateRelay.callback = [this] { updateUpdateChip(); };
        updateChecker->addListener (&updateRelay);
        updateUpdateChip();
        updateChecker->requestCheck (false);
    }
}

TarnelCompressorEditor::~TarnelCompressorEditor()
{
    saveDialog.reset();
    presetBrowser.reset();
    if (updateChecker != nullptr)
        updateChecker->removeListener (&updateRelay);
    if (auto* bridge = processor.getBridge())
        bridge->notifyEditorClosed();
}

void TarnelCompressorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));

    // The focused slot's plate on the design grid, scaled to the window.
    int circuit = 0;
    if (auto* type = processor.parameters.getParameter (slotParameterId ("circuitType", processor.focusedSlot.load())))
        circuit = brovane::editorlayout::circuitIndexFromNormalised (type->getValue());
    brovane::plates::PlateFrame frame;
    frame.skin = brovane::circuitSkin (circuit);
    frame.now = juce::Time::getMillisecondCounter();
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    brovane::plates::drawPlate (g, frame, plateCache, plateLogo);
}

bool TarnelCompressorEditor::keyPressed (const juce::KeyPress& key)
{
    switch (brovane::editorlayout::editorKeyAction (key))
    {
        case brovane::editorlayout::EditorKeyAction::undo:
            processor.undo();
            return true;
        case brovane::editorlayout::EditorKeyAction::redo:
            processor.redo();
            return true;
        case brovane::editorlayout::EditorKeyAction::none:
            break;
    }
    return false;
}

void TarnelCompressorEditor::resized()
{
    // Every layout publishes the scale, so the editor reopens at the size it was left at.
    const auto outcome = brovane::editorlayout::resizeOutcome (getWidth(), lastWidth, uiScale, 0, juce::Time::getMillisecondCounter());
    uiScale = outcome.scale;
    lastWidth = outcome.lastWidth;
    if (outcome.publishScale)
        processor.editorScale.exchange (uiScale);
    layoutUpdateChip();
}

void TarnelCompressorEditor::updateUpdateChip()
{
    if (updateChecker == nullptr)
        return;

    const int s = (int) updateChecker->getState();
    const bool manual = updateChecker->isManual();
    const auto c = tnl::upd::updateChipContent (s, manual,
                                                s == 3 || s == 7 ? updateChecker->getLatestVersion() : juce::String(),
                                                s == 8 || s == 9 ? updateChecker->getStatusMessage() : juce::String(),
                                                updateChecker->getPercent());

    updateChip.setButtonText (c.text);
    updateChip.setToggleState (c.toggled, juce::dontSendNotification);
    updateChip.setTooltip (c.tooltip);

    if (c.visible != updateChipVisible)
    {
        updateChipVisible = c.visible;
        updateChip.setVisible (c.visible);
        layoutUpdateChip();
    }

    if (c.visible && manual && tnl::upd::updateChipHidesByItself (s))
        scheduleUpdateChipHide (5000, [safe = juce::Component::SafePointer<TarnelCompressorEditor> (this)] {
            if (safe != nullptr)
                safe->autoHideUpdateChip();
        });
}

void TarnelCompressorEditor::autoHideUpdateChip()
{
    if (updateChecker == nullptr || ! tnl::upd::updateChipHidesByItself ((int) updateChecker->getState()))
        return;
    updateChipVisible = false;
    updateChip.setVisible (false);
    layoutUpdateChip();
}

void TarnelCompressorEditor::onUpdateChipClicked()
{
    if (updateChecker == nullptr)
        return;
    switch (tnl::upd::updateChipAction ((int) updateChecker->getState()))
    {
        case tnl::upd::UpdateChipAction::forcedCheck: updateChecker->requestCheck (true); break;
        case tnl::upd::UpdateChipAction::startDownload: updateChecker->startDownload(); break;
        case tnl::upd::UpdateChipAction::openDownloadPage: updateChecker->openDownloadPage(); break;
        case tnl::upd::UpdateChipAction::none: break;
    }
}

void TarnelCompressorEditor::layoutUpdateChip()
{
    // Its place in the top bar of the design grid, at the window's scale.
    const float scale = (float) getWidth() / (float) designWidth;
    updateChip.setBounds (juce::Rectangle<float> (208.0f, 11.0f, 112.0f, 20.0f).transformedBy (juce::AffineTransform::scale (scale)).toNearestInt());
}

//==============================================================================================
// Presets

void TarnelCompressorEditor::togglePresetBrowser()
{
    presetStore->ensureLoaded();
    if (presetBrowser == nullptr)
    {
        presetBrowser = std::make_unique<brovane::PresetBrowser> (presetStore.get());
        presetBrowser->onClose = [this] { presetBrowser->setVisible (false); };
        presetBrowser->onSave = [this] { showSavePresetDialog(); };
        presetBrowser->setSize (brovane::PresetBrowser::normalWidth, brovane::PresetBrowser::browserHeight);
        presetBrowser->setOpaque (false);
        presetBrowser->setAlwaysOnTop (true);
        presetBrowser->addToDesktop (0);
    }

    // Beside the editor, inside the user area of the display that holds it.
    const auto editorBounds = getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorBounds);
    const auto area = display != nullptr ? display->userArea : editorBounds;
    const int w = presetBrowser->getWidth(), h = presetBrowser->getHeight();
    int x = editorBounds.getRight() + 8;
    if (x + w > area.getRight())
        x = editorBounds.getX() - 8 - w;
    x = juce::jmax (area.getX(), x);
    const int y = juce::jmax (area.getY(), juce::jmin (editorBounds.getY(), area.getBottom() - h));
    presetBrowser->setTopLeftPosition (x, y);

    if (presetBrowser->isVisible())
    {
        presetBrowser->setVisible (false);
        return;
    }
    presetBrowser->setVisible (true);
    presetBrowser->toFront (true);
    presetBrowser->refresh();
}

void TarnelCompressorEditor::showSavePresetDialog()
{
    const auto* entry = juce::isPositiveAndBelow (presetStore->current, presetStore->entries.size())
                            ? &presetStore->entries.getReference (presetStore->current)
                            : nullptr;
    saveDialog.reset();
    saveDialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name for the current settings:", juce::MessageBoxIconType::NoIcon);
    saveDialog->addTextEditor ("nm", entry != nullptr ? entry->name : juce::String ("My preset"));
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<TarnelCompressorEditor> safe (this);
    saveDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
    {
        if (safe != nullptr)
            safe->savePresetDialogFinished (result);
    }), false);
}

void TarnelCompressorEditor::savePresetDialogFinished (int result)
{
    if (result == 1 && saveDialog != nullptr)
    {
        const auto name = saveDialog->getTextEditorContents ("nm").trim();
        if (name.isNotEmpty() && ! presetStore->saveUserPreset (name))
        {
            const auto message = presetStore->lastFailureIsWrite
                                     ? "KV-5R could not write to " + PresetStore::presetsFolder().getFullPathName() + ".\n"
                                           + "Check that your DAW may write to the Documents folder (Windows Security > Ransomware protection > "
                                             "Controlled folder access, or OneDrive's folder settings), then save again."
                                     : presetStore->lastError;
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved", message);
        }
    }
    saveDialog.reset();
}
