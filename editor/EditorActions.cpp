// What the editor's keys, tabs and linked controls do; the parameter logic is in
// editor/ControlActions.h.
#include "TarnelCompressorEditor.h"

#include "editor/CircuitFaceSetup.h"
#include "editor/ControlActions.h"
#include "editor/EditorWiringAccess.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

namespace
{
// METER or GRAPH in the meter window; either leaves the enlarged history.
void showMeterView (TarnelCompressorEditor& e, bool graph)
{
    // Set before the expand key is released below, because onExpandTab reads graphMode to decide
    // which tab to light.
    e.graphMode = graph;
    e.graphTab.setToggleState (graph, juce::dontSendNotification);
    e.meterTab.setToggleState (! graph, juce::dontSendNotification);
    e.vuMeter.graphMode = graph;
    e.vuMeter.repaint();
    // Unlike the tab changes above, this one must notify: the key's handler has to run to bring
    // the normal layout back.
    if (e.expanded)
        e.expandTab.setToggleState (false, juce::sendNotificationSync);
}
} // namespace

void TarnelCompressorEditor::onMeterTab() { showMeterView (*this, false); }
void TarnelCompressorEditor::onGraphTab() { showMeterView (*this, true); }

void TarnelCompressorEditor::onExpandTab()
{
    expanded = expandTab.getToggleState();
    layoutTopBar();
    historyPanel.setVisible (expanded);
    vuMeter.setVisible (! expanded);
    // Both tabs go dark while the history is enlarged, but graphMode keeps the earlier choice.
    // Expanding from GRAPH and closing again relights GRAPH.
    meterTab.setToggleState (! expanded && ! graphMode, juce::dontSendNotification);
    graphTab.setToggleState (! expanded && graphMode, juce::dontSendNotification);
    sidechainButton.setVisible (! expanded);
    // The enlarged history hides these controls without touching sidechainOpen, so an open
    // sidechain section reappears when it closes.
    const bool sidechain = sidechainOpen && ! expanded;
    for (juce::Component* c : { (juce::Component*) &scHpfKnob, (juce::Component*) &scIntButton, (juce::Component*) &scExtButton,
                                (juce::Component*) &scListenButton, (juce::Component*) &scOffButton })
        c->setVisible (sidechain);
    // The low-pass knob needs a third condition, since not every circuit has that filter.
    scLpfKnob.setVisible (sidechain && processor.getFocusedCircuitTraits().hasScLowPass);
    railMeter.setVisible (expanded);
    if (isFetCircuit (currentCircuit))
    {
        ratioKnob.setVisible (false);
        ratioBlock.setVisible (true);
        refreshRatioButtons();
    }
    resized();
    // The chain bar hides with the enlarged history and comes back whole with the page.
    refreshChainBar();
    // Raises the tabs above their sibling components; passing false leaves the keyboard focus
    // where it is.
    for (auto* tab : { &meterTab, &graphTab, &expandTab })
        tab->toFront (false);
    plate.repaint();
}

void TarnelCompressorEditor::onSidechainButton()
{
    // The state is kept in a flag because onExpandTab consults it again when the enlarged history
    // closes.
    sidechainOpen = sidechainButton.getToggleState();
    resized();
    updateControlVisibility();
    plate.repaint();
}

// Keys are told apart by address, and a key that matches none of them writes nothing. The paired
// keys ignore their own toggle state: which one was clicked decides the value.
void TarnelCompressorEditor::onSwitchKey (juce::Button& key)
{
    namespace w = brovane::wiring;
    auto& tree = processor.parameters;
    const bool on = key.getToggleState();
    if (&key == &autoGainButton)
        w::writeAutoGain (tree, selectedSlot, on);
    else if (&key == &autoReleaseButton)
        w::writeSwitch (tree, selectedSlot, "autoRelease", on);
    else if (&key == &scListenButton)
        w::writeSwitch (tree, selectedSlot, "scListen", on);
    else if (&key == &scOffButton)
        w::writeSwitch (tree, selectedSlot, "scOff", on);
    else
    {
        auto controls = w::controlsOf (*this);
        if (&key == &scIntButton || &key == &scExtButton)
            w::chooseSidechainSource (tree, selectedSlot, controls, &key == &scExtButton);
        else if (&key == &compButton || &key == &limitButton)
            w::chooseOptoMode (tree, selectedSlot, controls, &key == &limitButton);
    }
}

void TarnelCompressorEditor::onLinkButton()
{
    auto controls = brovane::wiring::controlsOf (*this);
    brovane::wiring::linkClicked (processor.parameters, selectedSlot, controls);
}

void TarnelCompressorEditor::toggleOutputCompensation()
{
    brovane::wiring::toggleOutputCompensation (processor.parameters, selectedSlot, outCompButton.getToggleState());
}

void TarnelCompressorEditor::onBypassButton()
{
    brovane::wiring::toggleBypass (processor.parameters);
}

void TarnelCompressorEditor::onRatioKnobChange()
{
    if (rewiring)
        return;
    const auto controls = brovane::wiring::controlsOf (*this);
    // The knob also moves when its parameter is changed from elsewhere. Only a ratio key's write,
    // a drag or a pointer over the knob (as with the mouse wheel) lets the change through, so that
    // other moves do not write allButtonsIn.
    if (! ratioButtonWrite && ! controls.isMouseDownOn (ratioKnob.slider) && ! ratioKnob.slider.isMouseOver())
        return;
    brovane::wiring::ratioKnobRule (processor.parameters, selectedSlot, currentCircuit, ratioKnob.slider.getValue());
}

void TarnelCompressorEditor::onDcTrimBChange()
{
    dcTrimB.repaint();
}

void TarnelCompressorEditor::linkKnobPair (juce::Slider& b, juce::Slider& a)
{
    // The A slider's address selects the parameter; a slider other than the first three is taken
    // as the DC threshold trim, so a new pair needs its own case here.
    const juce::String aBaseId = &a == &thresholdKnob.slider      ? "threshold"
                                 : &a == &timeConstantKnob.slider ? "timeConstant"
                                 : &a == &makeupKnob.slider       ? "makeupGain"
                                                                  : "dcThreshold";
    // The lambdas read the slot, LINK and rewiring at each call, so the link follows a slot change
    // without being made again. They capture the editor, which must outlive these callbacks.
    auto link = std::make_shared<brovane::wiring::LinkedSideB> (
        brovane::wiring::LinkedSideB::Context {
            processor.parameters,
            [this] { return selectedSlot; },
            [this] { return linkButton.getToggleState(); },
            [this] { return rewiring; },
            [this] (const juce::Slider& s) { return brovane::wiring::controlsOf (*this).isMouseDownOn (s); } },
        a, b, aBaseId);
    // The three callbacks share ownership of the link; when the last is released, its destructor
    // closes a gesture still open.
    b.onDragStart = [link] { link->dragStarted(); };
    // Keeps the handler already installed and runs it first. Link each B slider once: a second
    // call would wrap the earlier link too, while its drag callbacks are replaced.
    b.onValueChange = [link, before = b.onValueChange] {
        if (before)
            before();
        link->valueChanged();
    };
    b.onDragEnd = [link] { link->dragEnded(); };
}

void TarnelCompressorEditor::stepPreset (int delta)
{
    presetStore->step (delta);
}
