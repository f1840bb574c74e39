#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "editor/CircuitFaces.h"
#include "editor/EditorKeys.h"
#include "editor/EditorScale.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

TarnelCompressorEditor::TarnelCompressorEditor (TarnelCompressorProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    const int focused = processor.focusedSlot.load();
    processor.setFocusedSlot (juce::jlimit (0, processor.getChainSize() - 1, focused));

    if (auto* bridge = processor.getBridge())
        bridge->editorOpened();

    setWantsKeyboardFocus (true);
    setResizable (true, true);
    if (auto* limits = getConstrainer())
        brovane::editorlayout::configureConstrainer (*limits);

    const float scale = brovane::editorlayout::initialEditorScale (processor.editorScale.load());
    uiScale = scale;
    const auto size = brovane::editorlayout::editorSizeForScale (scale);
    setSize (size.x, size.y);
}

TarnelCompressorEditor::~TarnelCompressorEditor()
{
    if (auto* bridge = processor.getBridge())
        bridge->editorClosed();
}

void TarnelCompressorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));

    // The focused slot's plate on the design grid, scaled to the window.
    int circuit = 0;
    if (auto* type = processor.parameters.getParameter (slotParameterId ("circuitType", processor.focusedSlot.load())))
        circuit = brovane::editorlayout::circuitIndexFromNormalised (type->getValue());
    brovane::plates::PlateFrame frame;
    frame.skin = brovane::circuitSkin (circuit);
    frame.now = juce::Time::getMillisecondCounter();
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    brovane::plates::drawPlate (g, frame, plateCache, plateLogo);
}

bool TarnelCompressorEditor::keyPressed (const juce::KeyPress& key)
{
    switch (brovane::editorlayout::editorKeyAction (key))
    {
        case brovane::editorlayout::EditorKeyAction::undo:
            processor.undo();
            return true;
        case brovane::editorlayout::EditorKeyAction::redo:
            processor.redo();
            return true;
        case brovane::editorlayout::EditorKeyAction::none:
            break;
    }
    return false;
}

void TarnelCompressorEditor::resized()
{
    // Every layout publishes the scale, so the editor reopens at the size it was left at.
    const auto outcome = brovane::editorlayout::resizeOutcome (getWidth(), lastWidth, uiScale, 0, juce::Time::getMillisecondCounter());
    uiScale = outcome.scale;
    lastWidth = outcome.lastWidth;
    if (outcome.publishScale)
        processor.editorScale.exchange (uiScale);
}
