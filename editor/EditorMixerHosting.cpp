// The parallel mixer, docked over the plate or in a window of its own. Filled in with the
// mixer hosting; the window is only read here.
#include "TarnelCompressorEditor.h"

void TarnelCompressorEditor::wireMixer (brovane::MixerPanel&) {}
void TarnelCompressorEditor::onMixerButton() {}
void TarnelCompressorEditor::showMixerWindow (bool) {}

bool TarnelCompressorEditor::isMixerWindowShowing() const
{
    return mixerWindow != nullptr && mixerWindow->isVisible();
}
