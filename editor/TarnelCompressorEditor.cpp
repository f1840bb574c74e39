#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "processor/TarnelCompressorProcessor.h"

TarnelCompressorEditor::TarnelCompressorEditor (TarnelCompressorProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    const int focused = processor.focusedSlot.load();
    processor.setFocusedSlot (juce::jlimit (0, processor.getChainSize() - 1, focused));

    if (auto* bridge = processor.getBridge())
        bridge->notifyEditorOpened();

    const float stored = processor.editorScale.load();
    const float scale = stored > 0.05f ? juce::jlimit (0.5f, 2.0f, stored) : 0.75f;
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
}

TarnelCompressorEditor::~TarnelCompressorEditor()
{
    if (auto* bridge = processor.getBridge())
        bridge->notifyEditorClosed();
}

void TarnelCompressorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1c1e));
    g.setColour (juce::Colours::white);
    g.drawText ("KV-5R", getLocalBounds(), juce::Justification::centred);
}
