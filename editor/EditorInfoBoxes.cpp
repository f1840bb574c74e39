// The info boxes: pointer events from the help relay. Filled in with the info boxes.
#include "TarnelCompressorEditor.h"

void TarnelCompressorEditor::helpPointerEvent (const juce::MouseEvent&, bool) {}
void TarnelCompressorEditor::helpPointerLeft (const juce::MouseEvent&) {}
