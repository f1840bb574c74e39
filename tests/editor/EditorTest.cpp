// The editor opens on the focused slot (kept inside the chain) at the stored scale, and tells
// the controller bridge while it is open.
#include "bridge/ControllerBridge.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

TEST (Editor, OpensOnTheFocusedSlotAtTheStoredScale)
{
    TarnelCompressorProcessor p;
    p.setFocusedSlot (7); // past the chain of one slot
    p.editorScale = 1.0f;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (p.focusedSlot.load(), 0);
        EXPECT_EQ (editor->getWidth(), 1120);
        EXPECT_EQ (editor->getHeight(), 782);
        EXPECT_TRUE (p.getBridge()->editorOpen.load());
    }
    EXPECT_FALSE (p.getBridge()->editorOpen.load());

    // Out-of-range scales are limited; an unset one gives the editor's own.
    p.editorScale = 3.0f;
    std::unique_ptr<juce::AudioProcessorEditor> big (p.createEditor());
    EXPECT_EQ (big->getWidth(), 2240);
    big.reset();
    p.editorScale = 0.0f;
    std::unique_ptr<juce::AudioProcessorEditor> fresh (p.createEditor());
    EXPECT_GT (fresh->getWidth(), 560);
    EXPECT_LT (fresh->getWidth(), 2240);
}
