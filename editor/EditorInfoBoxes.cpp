// The info boxes: the help relay's pointer events go to the hover tracking (controls/HelpHover.h),
// which names the control under the pointer by its role and shows the help card after a rest.
#include "TarnelCompressorEditor.h"

#include "controls/HelpHover.h"

HelpHover& TarnelCompressorEditor::helpHoverUnit()
{
    if (helpHover == nullptr)
    {
        helpRoles = std::make_unique<ControlRoleMap>();
        auto& map = *helpRoles;
        const std::pair<juce::Component*, const char*> roles[] = {
            { &thresholdKnob, "threshold" }, { &ratioKnob, "ratio" }, { &makeupKnob, "makeup" }, { &kneeKnob, "knee" }, { &attackKnob, "attack" }, { &releaseKnob, "release" }, { &characterKnob, "character" }, { &mixKnob, "mix" }, { &inputKnob, "input" }, { &outputKnob, "output" }, { &scHpfKnob, "sc_hpf" }, { &scLpfKnob, "sc_lpf" }, { &timeConstantKnob, "time_constant" }, { &arSelectKnob, "ar_select" }, { &thresholdBKnob, "threshold_b" }, { &timeConstantBKnob, "time_constant_b" }, { &makeupBKnob, "makeup_b" }, { &dcTrim, "dc_threshold" }, { &linkButton, "ctrl_link" }, { &autoGainButton, "auto_gain" }, { &autoReleaseButton, "auto_release" }, { &outCompButton, "out_comp" }, { &sidechainButton, "sc_panel" }, { &scIntButton, "sc_internal" }, { &scExtButton, "sc_external" }, { &scListenButton, "sc_listen" }, { &scOffButton, "sc_off" }, { &compButton, "opto_comp" }, { &limitButton, "opto_limit" }, { &allInButton, "all_in" }, { &ratioBlock, "ratio_btn" }, { &addSlotButton, "chain_add" }, { &removeSlotButton, "chain_remove" }, { &laneModeButton, "chain_mode" }, { &mixerButton, "chain_router" }, { &vuMeter, "meter" }, { &meterTab, "meter" }, { &graphTab, "graph" }, { &expandTab, "expand" }, { &historyPanel, "history" }, { &wrenchButton, "settings" }, { &bypassButton, "bypass" }, { &undoButton, "undo" }, { &redoButton, "redo" }
        };
        for (auto& [component, role] : roles)
            map.add (*component, role);
        for (auto* chip : chainChips)
            map.add (*chip, "chain_chip");
        for (auto* button : circuitButtons)
            map.add (*button, "circuit");
        map.built = true;
        map.chipCountAtBuild = chainChips.size();

        helpHover = std::make_unique<HelpHover> (*this, helpCard);
        helpHover->roleOf = [this] (const juce::Component& c) { return helpRoles->roleOf (&c); };
        helpHover->currentCircuit = [this] { return currentCircuit; };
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
