// The editor window on the real processor: its opening size on the main display, resizing
// within its limits with the scale published to the processor, and its undo and redo keys.
#include "editor/EditorScale.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Only the right edge counts as dragged, so under a fixed aspect the constrainer derives the
// height from the width, and the current height passed in is just a placeholder. The ASSERT leaves
// this helper only; the calling test goes on.
void resizeAsAHostWould (juce::AudioProcessorEditor& editor, int width)
{
    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    limits->setBoundsForComponent (&editor, { 0, 0, width, editor.getHeight() }, false, false, false, true);
}
} // namespace

TEST (EditorWindow, OpensAtTheMainDisplaysScale)
{
    TarnelCompressorProcessor p;
    // Zero stands for no stored scale, so the editor has to work out its own.
    p.editorScale = 0.0f;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    const auto expected = brovane::editorlayout::editorSizeForScale (brovane::editorlayout::initialEditorScale (0.0f));
    EXPECT_EQ (editor->getWidth(), expected.x);
    EXPECT_EQ (editor->getHeight(), expected.y);
    const auto area = brovane::editorlayout::mainDisplayUserArea();
    if (area.has_value() && area->getWidth() == 1280 && area->getHeight() == 720) // the test display
    {
        // The bottom right corner equals the size only while the window sits at the origin, so
        // this checks position as well as 845 x 590.
        EXPECT_EQ (editor->getBounds().getBottomRight(), juce::Point<int> (845, 590));
    }
    // Opening alone replaces the stored 0 with width / 1120, here about 0.754 for a width of 845.
    EXPECT_FLOAT_EQ (p.editorScale.load(), (float) editor->getWidth() / 1120.0f);
}

TEST (EditorWindow, ResizingKeepsTheAspectAndPublishesTheScale)
{
    TarnelCompressorProcessor p;
    p.editorScale = 1.0f;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_TRUE (editor->isResizable());

    struct Case
    {
        int requested, width, height;
        float scale;
    };
    // Widths 200 and 5000 lie outside the limits and end at 560 and 2240. For 845 the height is
    // 845 * 782 / 1120, rounded to 590.
    for (const auto& c : { Case { 560, 560, 391, 0.5f }, Case { 2240, 2240, 1564, 2.0f }, Case { 200, 560, 391, 0.5f },
                           Case { 845, 845, 590, 845.0f / 1120.0f }, Case { 5000, 2240, 1564, 2.0f } })
    {
        resizeAsAHostWould (*editor, c.requested);
        EXPECT_EQ (editor->getWidth(), c.width) << c.requested;
        EXPECT_EQ (editor->getHeight(), c.height) << c.requested;
        EXPECT_FLOAT_EQ (p.editorScale.load(), c.scale) << c.requested;
    }

    // A damaged stored scale opens at the design size.
    editor.reset();
    // Set once the old editor is gone, because an open one writes its own scale here when resized.
    p.editorScale = 0.04f;
    editor.reset (p.createEditor());
    const auto size = brovane::editorlayout::editorSizeForScale (brovane::editorlayout::initialEditorScale (0.04f));
    EXPECT_EQ (editor->getWidth(), size.x);
}

TEST (EditorWindow, CtrlZUndoesAndCtrlShiftZOrCtrlYRedo)
{
    TarnelCompressorProcessor p;
    auto* threshold = p.parameters.getParameter ("threshold");
    ASSERT_NE (threshold, nullptr);
    const float before = threshold->getValue();
    // The bracket makes the change a single undo step, recorded before any editor exists.
    p.beginUndoTransaction();
    threshold->setValueNotifyingHost (0.25f);
    p.endUndoTransaction();
    ASSERT_EQ (p.getNumUndoSteps(), 1);

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;

    // Returning false marks the key as not consumed.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z'))); // plain Z is the host's
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('x', ctrl, 0)));
    EXPECT_FLOAT_EQ (threshold->getValue(), 0.25f);

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (threshold->getValue(), before);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('Z', juce::ModifierKeys (ctrl | shift), 0)));
    EXPECT_FLOAT_EQ (threshold->getValue(), 0.25f);
    // Undone once more so that Ctrl+Y has a step to redo.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_FLOAT_EQ (threshold->getValue(), 0.25f);
    // Undo and redo moved the same step back and forth without recording new ones.
    EXPECT_EQ (p.getNumUndoSteps(), 1);
    EXPECT_EQ (p.getNumRedoSteps(), 0);
}

TEST (EditorWindow, OpensOnAFocusedSlotInsideTheChain)
{
    TarnelCompressorProcessor p;
    auto* chainSize = p.parameters.getParameter ("chainSize");
    ASSERT_NE (chainSize, nullptr);
    // The parameter takes normalised values, so three slots are converted first.
    chainSize->setValueNotifyingHost (chainSize->convertTo0to1 (3.0f));
    ASSERT_EQ (p.getChainSize(), 3);
    p.setFocusedSlot (7);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    // Slot indices start at 0, so 7 is limited to the last of three slots, 2, rather than reset to
    // the first.
    EXPECT_EQ (p.focusedSlot.load(), 2);
}
