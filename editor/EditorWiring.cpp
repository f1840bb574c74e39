// Binding the controls to the shown slot's parameters and building the face of its circuit.
// The bindings and the per-circuit setup are filled in with the slot wiring; until then the
// face keeps the generic controls of the constructor.
#include "TarnelCompressorEditor.h"

#include "processor/TarnelCompressorProcessor.h"

#include <cmath>

void TarnelCompressorEditor::attachSlotParameters()
{
    // Slot wiring: the nineteen attachments of the selected slot, the selectors re-pointed,
    // the value maps re-applied and open drags carried across.
    wiredSlot = selectedSlot;
    rewiring = false;
}

void TarnelCompressorEditor::detachSlotParameters()
{
    // Slot wiring: open gestures ended, then the attachments dropped.
    rewiring = true;
    outputGestureOpen = false;
    wiredSlot = -1;
    for (auto& attachment : slotAttachments)
        attachment.reset();
}

void TarnelCompressorEditor::updateControlVisibility()
{
    detachSlotParameters();

    if (auto* type = selectedSlotParameter ("circuitType"))
        currentCircuit = juce::jlimit (0, circuitCount - 1, (int) std::nearbyint (type->getValue() * 8.0f));
    for (int i = 0; i < circuitButtons.size(); ++i)
        circuitButtons[i]->setToggleState (i == currentCircuit, juce::dontSendNotification);

    // Per-circuit setup: visibility, captions, value maps and ticks of the circuit's face.
    lastStereoMode = -1;
    lastAudioMode = -1;

    applyCircuitSkin();
    resized();
    repaint();
    attachSlotParameters();
}

void TarnelCompressorEditor::chooseCircuit (int)
{
    // Per-circuit setup: the circuit change with its level compensation as one undo step.
}

void TarnelCompressorEditor::onOutputKnobChange()
{
    // Slot wiring: OUTPUT writes the level plus the compensation offset while -MAKEUP is on.
}

void TarnelCompressorEditor::onOutputKnobDragStart()
{
}

void TarnelCompressorEditor::onOutputKnobDragEnd()
{
}

//==================================================================================================
// The FET ratio keys

void TarnelCompressorEditor::updateRatioBlockVisibility (int circuit)
{
    if (circuit == 3 || circuit == 4)
    {
        ratioKnob.setVisible (false);
        ratioBlock.setVisible (true);
        refreshRatioButtons();
    }
    else
    {
        ratioBlock.setVisible (false);
    }
}

void TarnelCompressorEditor::refreshRatioButtons()
{
    ratioKeys.refresh (selectedSlotParameter ("ratio"));
}

void TarnelCompressorEditor::onRatioButton (int index)
{
    const bool shift = juce::ModifierKeys::getCurrentModifiers().isShiftDown();
    ratioButtonWrite = true;
    ratioKeys.click (selectedSlotParameter ("ratio"), index, shift);
    ratioButtonWrite = false;
}
