// What the editor's keys, tabs and linked controls do. Filled in with the control actions;
// until then these keys only change their own toggle state.
#include "TarnelCompressorEditor.h"

void TarnelCompressorEditor::onMeterTab() {}
void TarnelCompressorEditor::onGraphTab() {}
void TarnelCompressorEditor::onExpandTab() {}
void TarnelCompressorEditor::onSidechainButton() {}
void TarnelCompressorEditor::onSwitchKey (juce::Button&) {}
void TarnelCompressorEditor::onLinkButton() {}
void TarnelCompressorEditor::toggleOutputCompensation() {}
void TarnelCompressorEditor::onBypassButton() {}
void TarnelCompressorEditor::onRatioKnobChange() {}
void TarnelCompressorEditor::onDcTrimBChange() {}
void TarnelCompressorEditor::linkKnobPair (juce::Slider&, juce::Slider&) {}

void TarnelCompressorEditor::stepPreset (int delta)
{
    presetStore->step (delta);
}
