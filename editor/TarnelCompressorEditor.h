#pragma once

// The plug-in's editor window. It opens on the processor's focused slot at the stored scale;
// the faceplates, controls and meters are built on this window.

#include "controls/PainterComponent.h"
#include "editor/PlatePainting.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetBrowser.h"
#include "presets/PresetStore.h"

class TarnelCompressorProcessor;

class TarnelCompressorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TarnelCompressorEditor (TarnelCompressorProcessor& owner);
    ~TarnelCompressorEditor() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Width and height of the design grid, in design pixels.
    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 782;

    // Presets: the browser window beside the editor and the "Save preset" dialog.
    void togglePresetBrowser();
    void showSavePresetDialog();
    void savePresetDialogFinished (int result);
    std::unique_ptr<PresetStore> presetStore;
    std::unique_ptr<brovane::PresetBrowser> presetBrowser;
    std::unique_ptr<juce::AlertWindow> saveDialog;

    // The chain bar's content and the FET ratio block: painted by functions the editor sets.
    class ChainContent : public PainterComponent
    {
    };
    class RatioBlock : public PainterComponent
    {
    };

    // The update status chip: shows the shared update checker's state and acts on a click.
    class UpdateRelay : public tnl::upd::UpdateChecker::Listener
    {
    public:
        std::function<void()> callback;
        void updateCheckerChanged() override
        {
            if (callback)
                callback();
        }
    };
    void updateUpdateChip();
    void onUpdateChipClicked();
    void autoHideUpdateChip();
    juce::TextButton updateChip;
    // Runs a function once after a delay in ms on the message thread (a framework timer).
    std::function<void (int, std::function<void()>)> scheduleUpdateChipHide;

private:
    TarnelCompressorProcessor& processor;
    brovane::plates::PlateCache plateCache;
    brovane::plates::LogoArt plateLogo;
    float uiScale = 1.0f; // width / 1120
    int lastWidth = 0;    // the width of the previous layout
    tnl::upd::UpdateChecker* updateChecker = nullptr;
    UpdateRelay updateRelay;
    bool updateChipVisible = false;
    void layoutUpdateChip();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelCompressorEditor)
};
