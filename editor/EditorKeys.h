#pragma once

// The editor's own keyboard shortcuts: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. Every
// other key is left to the host.

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane::editorlayout
{
enum class EditorKeyAction
{
    none, // not ours: the host receives the key
    undo,
    redo,
};

EditorKeyAction editorKeyAction (const juce::KeyPress& key) noexcept;
} // namespace brovane::editorlayout
