#pragma once

// The editor's controls as the wiring units address them, built from the editor's members.

#include "editor/EditorControls.h"

class TarnelCompressorEditor;

namespace brovane::wiring
{
// References to the editor's knobs, trims, keys and selectors (null selectors where the
// editor has not made them yet). Defined with the editor's wiring.
EditorControls controlsOf (TarnelCompressorEditor& editor);
} // namespace brovane::wiring
