// The info boxes: the help relay's pointer events go to the hover tracking (controls/HelpHover.h),
// which names the control under the pointer by its role and shows the help card after a rest.
#include "TarnelCompressorEditor.h"

#include "controls/HelpHover.h"

void TarnelCompressorEditor::registerControlIds()
{
    if (helpRoles == nullptr)
        helpRoles = std::make_unique<ControlRoleMap>();
    auto& map = *helpRoles;
    map.clear();

    // In the order of the role vocabulary (controls/ControlRoles.cpp); both DC trims carry the
    // one trim role, and the ratio block carries its role together with its four keys.
    const std::pair<juce::Component*, const char*> roles[] = {
        { &thresholdKnob, "threshold" },
        { &ratioKnob, "ratio" },
        { &makeupKnob, "makeup" },
        { &kneeKnob, "knee" },
        { &attackKnob, "attack" },
        { &releaseKnob, "release" },
        { &characterKnob, "character" },
        { &mixKnob, "mix" },
        { &inputKnob, "input" },
        { &outputKnob, "output" },
        { &scHpfKnob, "sc_hpf" },
        { &scLpfKnob, "sc_lpf" },
        { &timeConstantKnob, "time_constant" },
        { &dcTrim, "dc_threshold" },
        { &dcTrimB, "dc_threshold" },
        { &arSelectKnob, "ar_select" },
        { &thresholdBKnob, "threshold_b" },
        { &timeConstantBKnob, "time_constant_b" },
        { &makeupBKnob, "makeup_b" },
        { &linkButton, "ctrl_link" },
        { &autoGainButton, "auto_gain" },
        { &autoReleaseButton, "auto_release" },
        { &outCompButton, "out_comp" },
        { &sidechainButton, "sc_panel" },
        { &scIntButton, "sc_internal" },
        { &scExtButton, "sc_external" },
        { &scListenButton, "sc_listen" },
        { &scOffButton, "sc_off" },
        { &compButton, "opto_comp" },
        { &limitButton, "opto_limit" },
        { &allInButton, "all_in" },
        { &ratioBlock, "ratio_btn" },
        { &ratioButtons[0], "ratio_btn" },
        { &ratioButtons[1], "ratio_btn" },
        { &ratioButtons[2], "ratio_btn" },
        { &ratioButtons[3], "ratio_btn" },
        { stereoModeSelector.get(), "stereo_mode" },
        { audioModeSelector.get(), "audio_mode" },
        { linkModeSelector.get(), "stereo_mode" },
    };
    for (auto& [component, role] : roles)
        if (component != nullptr) // the selectors are registered when they exist
            map.add (*component, role);

    for (auto* button : circuitButtons)
        map.add (*button, "circuit");
    for (auto* chip : chainChips)
        map.add (*chip, "chain_chip");

    // The METER tab has the meter role; the VU meter itself is display only and has none.
    const std::pair<juce::Component*, const char*> laterRoles[] = {
        { &addSlotButton, "chain_add" },
        { &removeSlotButton, "chain_remove" },
        { &laneModeButton, "chain_mode" },
        { &mixerButton, "chain_router" },
        { &meterTab, "meter" },
        { &graphTab, "graph" },
        { &expandTab, "expand" },
        { &historyPanel.zoomInButton, "hist_zoom" },
        { &historyPanel.zoomOutButton, "hist_zoom" },
        { &historyPanel.pauseButton, "hist_pause" },
        { &historyPanel, "history" },
        { &prevPresetButton, "preset_prev" },
        { &nextPresetButton, "preset_next" },
        { &presetNameButton, "preset_name" },
        { &aButton, "preset_a" },
        { &bButton, "preset_b" },
        { &wrenchButton, "settings" },
        { &bypassButton, "bypass" },
        { &undoButton, "undo" },
        { &redoButton, "redo" },
    };
    for (auto& [component, role] : laterRoles)
        map.add (*component, role);

    map.built = true;
    map.chipCountAtBuild = chainChips.size();
}

HelpHover& TarnelCompressorEditor::helpHoverUnit()
{
    // Built on first use, and again whenever the chain bar has made or removed chips.
    if (helpRoles == nullptr || ! helpRoles->built || helpRoles->chipCountAtBuild != chainChips.size())
        registerControlIds();

    if (helpHover == nullptr)
    {
        helpHover = std::make_unique<HelpHover> (*this, helpCard);
        helpHover->roleOf = [this] (const juce::Component& c) { return helpRoles->roleOf (&c); };
        helpHover->currentCircuit = [this] { return currentCircuit; };
        // The card is laid out at the editor's scale (HelpHover counts 0.05 or less as 1).
        helpHover->editorScale = [this] { return uiScale; };
        // The docked mixer panel's areas (editor/EditorMixerHosting.cpp).
        helpHover->mixerRoleAt = [this] (juce::Component& c, juce::Point<int> p) { return mixerRoleAt (c, p); };
    }
    return *helpHover;
}

void TarnelCompressorEditor::helpPointerEvent (const juce::MouseEvent& e, bool isPress)
{
    helpHoverUnit().pointerEvent (e, isPress);
}

void TarnelCompressorEditor::helpPointerLeft (const juce::MouseEvent& e)
{
    helpHoverUnit().pointerLeft (e);
}
