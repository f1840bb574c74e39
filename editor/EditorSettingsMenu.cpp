// The settings menu behind the wrench key. Filled in with the settings menu.
#include "TarnelCompressorEditor.h"

void TarnelCompressorEditor::showSettingsPanel (bool) {}
