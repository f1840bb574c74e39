#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "processor/TarnelCompressorProcessor.h"

TarnelCompressorEditor::TarnelCompressorEditor (TarnelCompressorProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    presetStore = std::make_unique<PresetStore> (processor.parameters);

    const int focused = processor.focusedSlot.load();
    processor.setFocusedSlot (juce::jlimit (0, processor.getChainSize() - 1, focused));

    if (auto* bridge = processor.getBridge())
        bridge->editorOpened();

    const float stored = processor.editorScale.load();
    const float scale = stored > 0.05f ? juce::jlimit (0.5f, 2.0f, stored) : 0.75f;
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
}

TarnelCompressorEditor::~TarnelCompressorEditor()
{
    saveDialog.reset();
    presetBrowser.reset();
    if (auto* bridge = processor.getBridge())
        bridge->editorClosed();
}

void TarnelCompressorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1c1e));
    g.setColour (juce::Colours::white);
    g.drawText ("KV-5R", getLocalBounds(), juce::Justification::centred);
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
