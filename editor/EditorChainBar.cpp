// The chain bar: chips for the slots, add, remove, lane mode and mixer keys. Filled in with
// the chain bar; until then the chips and keys are placed but do nothing.
#include "TarnelCompressorEditor.h"

void TarnelCompressorEditor::mouseDown (const juce::MouseEvent&) {}
void TarnelCompressorEditor::mouseDrag (const juce::MouseEvent&) {}
void TarnelCompressorEditor::mouseUp (const juce::MouseEvent&) {}
void TarnelCompressorEditor::refreshChainBar() {}
void TarnelCompressorEditor::selectSlot (int) {}
void TarnelCompressorEditor::onAddSlot() {}
void TarnelCompressorEditor::removeSlot (int) {}
void TarnelCompressorEditor::onLaneModeButton() {}
void TarnelCompressorEditor::paintChainSeparators (juce::Graphics&) {}
