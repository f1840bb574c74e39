/*
 * Turns a Ctrl key press into undo or redo, and any other press into none.
 */
#include "editor/EditorKeys.h"

namespace brovane::editorlayout
{
EditorKeyAction editorKeyAction (const juce::KeyPress& key) noexcept
{
    const auto mods = key.getModifiers();
    if (! mods.isCtrlDown())
        return EditorKeyAction::none;

    // Upper-cased so that the tests match whichever case the key code has.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    if (code == 'Z')
        return mods.isShiftDown() ? EditorKeyAction::redo : EditorKeyAction::undo;
    if (code == 'Y')
        return EditorKeyAction::redo;
    return EditorKeyAction::none;
}
} // namespace brovane::editorlayout
