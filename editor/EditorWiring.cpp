// Binding the controls to the shown slot's parameters and building the face of its circuit,
// through the wiring units: editor/SlotBindings.h (the nineteen attachments, gestures across a
// rebinding, OUTPUT under output compensation) and editor/CircuitFaceSetup.h (the faces).
#include "TarnelCompressorEditor.h"

#include "editor/CircuitFaceSetup.h"
#include "editor/ControlActions.h"
#include "editor/EditorControls.h"
#include "editor/EditorWiringAccess.h"
#include "editor/SlotBindings.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace
{
// The bindings are a temporary made for one call. The controls come in by non-const reference,
// which cannot bind to a temporary, so each caller first puts its EditorControls in a local
// variable that outlives the call.
brovane::wiring::SlotBindings bindingsOf (TarnelCompressorEditor& e, brovane::wiring::EditorControls& controls)
{
    return { e.processor.parameters, controls, e.slotAttachments, { e.wiredSlot, e.rewiring, e.outputGestureOpen } };
}
} // namespace

brovane::wiring::EditorControls brovane::wiring::controlsOf (TarnelCompressorEditor& e)
{
    // The list is positional: a knob moved to another knob's place could still compile and would
    // then drive the wrong parameter. The selectors go in as plain pointers read at each call, so
    // one made later is seen by the next call.
    return { e.thresholdKnob, e.ratioKnob, e.makeupKnob, e.kneeKnob, e.attackKnob, e.releaseKnob, e.characterKnob, e.mixKnob, e.inputKnob, e.outputKnob, e.scHpfKnob, e.scLpfKnob, e.timeConstantKnob, e.arSelectKnob, e.thresholdBKnob, e.timeConstantBKnob, e.makeupBKnob, e.dcTrim, e.dcTrimB, e.linkButton, e.autoGainButton, e.autoReleaseButton, e.outCompButton, e.compButton, e.limitButton, e.allInButton, e.scIntButton, e.scExtButton, e.scListenButton, e.scOffButton, e.stereoModeSelector.get(), e.linkModeSelector.get(), e.audioModeSelector.get(), e.ratioBlock, {} };
}

// Runs at each rebuild of the face, and a set onDragEnd on trim B is the mark that the pair is
// already linked. A handler put there before the first call would keep the link from being made.
void TarnelCompressorEditor::attachSlotParameters()
{
    // The DC trim B drives trim A while linked; its drag hooks go on once, around the
    // constructor's own value callback.
    if (! dcTrimB.slider.onDragEnd)
        linkKnobPair (dcTrimB.slider, dcTrim.slider);

    auto controls = brovane::wiring::controlsOf (*this);
    bindingsOf (*this, controls).attach (selectedSlot);
}

void TarnelCompressorEditor::detachSlotParameters()
{
    auto controls = brovane::wiring::controlsOf (*this);
    bindingsOf (*this, controls).detach();
}

void TarnelCompressorEditor::updateControlVisibility()
{
    // Detaching comes first and attaching last, so the face is changed between the two, while the
    // controls are not bound to the slot.
    detachSlotParameters();

    const auto traits = processor.getFocusedCircuitTraits();
    // The slot's parameter has the last word on the circuit; a currentCircuit set by the caller
    // stands only when the slot has no such parameter.
    if (auto* type = selectedSlotParameter ("circuitType"))
        currentCircuit = circuitIndexFromNormalised (type->getValue());
    for (int i = 0; i < circuitButtons.size(); ++i)
        circuitButtons[i]->setToggleState (i == currentCircuit, juce::dontSendNotification);

    auto controls = brovane::wiring::controlsOf (*this);
    const auto face = brovane::faces::describeCircuitFace (currentCircuit, traits, processor.parameters, selectedSlot,
                                                           sidechainOpen, expanded);
    brovane::faces::applyFace (controls, face);
    // Must follow applyFace: for a FET circuit it hides the ratio knob again, for the others it
    // leaves the knob as the face set it.
    updateRatioBlockVisibility (currentCircuit);
    if (face.visible.stereoFourWay && stereoModeSelector != nullptr)
        stereoModeSelector->refresh();
    if (face.visible.audioMode && audioModeSelector != nullptr)
        audioModeSelector->refresh();
    // With -1 remembered, a mode of 0 or more counts as changed at the next timer tick, which then
    // sets the channel captions and the CHARACTER labels again. applyCircuitSkin below puts back
    // labels that know only the circuit, not the audio mode.
    lastStereoMode = -1;
    lastAudioMode = -1;

    applyCircuitSkin();
    // Called directly, because a new face need not change the window's size and the framework lays
    // out by itself only when the size changes.
    resized();
    repaint();
    attachSlotParameters();
}

void TarnelCompressorEditor::chooseCircuit (int index)
{
    index = clampCircuitIndex (index);
    for (int i = 0; i < circuitButtons.size(); ++i)
        circuitButtons[i]->setToggleState (i == index, juce::dontSendNotification);
    // The lambda copies the index after clamping, so the keys, the choice and the rebuild agree on
    // one circuit.
    brovane::wiring::chooseCircuit (processor, selectedSlot, index, [this, index] {
        currentCircuit = index;
        updateControlVisibility();
    });
}

void TarnelCompressorEditor::onOutputKnobChange()
{
    auto controls = brovane::wiring::controlsOf (*this);
    bindingsOf (*this, controls).outputValueChanged (selectedSlot);
}

void TarnelCompressorEditor::onOutputKnobDragStart()
{
    auto controls = brovane::wiring::controlsOf (*this);
    bindingsOf (*this, controls).outputDragStarted (selectedSlot);
}

void TarnelCompressorEditor::onOutputKnobDragEnd()
{
    auto controls = brovane::wiring::controlsOf (*this);
    bindingsOf (*this, controls).outputDragEnded (selectedSlot);
}

//==================================================================================================
// The FET ratio keys

void TarnelCompressorEditor::updateRatioBlockVisibility (int circuit)
{
    if (isFetCircuit (circuit))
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

// Called when a FET face is built and, while the block is visible, at each timer tick, so the keys
// also follow automation.
void TarnelCompressorEditor::refreshRatioButtons()
{
    ratioKeys.refresh (selectedSlotParameter ("ratio"));
}

void TarnelCompressorEditor::onRatioButton (int index)
{
    const bool shift = juce::ModifierKeys::getCurrentModifiers().isShiftDown();
    // The flag is up only while click runs, so code called during the write can tell it from other
    // changes of the ratio; a callback that arrives later finds it down.
    ratioButtonWrite = true;
    ratioKeys.click (selectedSlotParameter ("ratio"), index, shift);
    ratioButtonWrite = false;
}
