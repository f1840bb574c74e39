/*
 * Turns key clicks and slider moves into parameter writes, on one slot except for the chain-wide
 * bypass. The free functions keep no state between calls: each works from its arguments and the
 * tree's current values. LinkedSideB does keep state, the parameter whose gesture is open. A drag
 * start or a value change opens that gesture, and the drag end or the destructor closes it.
 */
#include "editor/ControlActions.h"

#include "editor/CircuitFaceSetup.h"
#include "editor/ParameterWrites.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace brovane::wiring
{
void writeAutoGain (juce::AudioProcessorValueTreeState& tree, int slot, bool on)
{
    gestureWrite (tree, "autoGain", slot, on ? 0.5f : 0.0f);
}

void writeSwitch (juce::AudioProcessorValueTreeState& tree, int slot, const juce::String& baseId, bool on)
{
    gestureWrite (tree, baseId, slot, on ? 1.0f : 0.0f);
}

void chooseSidechainSource (juce::AudioProcessorValueTreeState& tree, int slot, EditorControls& k, bool external)
{
    (external ? k.scInt : k.scExt).setToggleState (false, juce::dontSendNotification);
    writeSwitch (tree, slot, "scExternal", external);
}

void chooseOptoMode (juce::AudioProcessorValueTreeState& tree, int slot, EditorControls& k, bool limit)
{
    (limit ? k.comp : k.limit).setToggleState (false, juce::dontSendNotification);
    writeSwitch (tree, slot, "optoMode", limit);
}

void linkClicked (juce::AudioProcessorValueTreeState& tree, int slot, EditorControls& k)
{
    const bool on = k.link.getToggleState();
    // While linked, the B knobs only display A's values, so B's parameters can lag behind. Copying
    // after the unlink would let side B briefly return to its old settings.
    if (! on)
        faces::copyChannelAToB (tree, slot);
    writeSwitch (tree, slot, "ctrlLink", on);
    faces::updateLinkedChannelCaptions (k, on, (int) std::lround (plainValue (tree, "stereoMode", slot).value_or (0.0)));
}

void toggleOutputCompensation (juce::AudioProcessorValueTreeState& tree, int slot, bool on)
{
    const auto makeup = plainValue (tree, "makeupGain", slot);
    if (on)
    {
        if (makeup)
            gestureWritePlain (tree, "outCompRef", slot, *makeup);
    }
    else
    {
        // With 4 stored, makeup now at 10 and output at 0, the output becomes 0 - (10 - 4) = -6.
        // If any of the three is missing, the output stays as it is.
        const auto out = plainValue (tree, "outputGain", slot);
        const auto ref = plainValue (tree, "outCompRef", slot);
        if (out && makeup && ref)
            gestureWritePlain (tree, "outputGain", slot, *out - (*makeup - *ref));
    }
    writeSwitch (tree, slot, "outComp", on);
}

void toggleBypass (juce::AudioProcessorValueTreeState& tree)
{
    if (auto* p = tree.getParameter ("bypass"))
        gestureWrite (p, p->getValue() > 0.5f ? 0.0f : 1.0f);
}

void chooseCircuit (TarnelCompressorProcessor& processor, int slot, int circuit, const std::function<void()>& rebuildFace)
{
    circuit = clampCircuitIndex (circuit);
    processor.beginUndoTransaction();
    struct TransactionEnd
    {
        TarnelCompressorProcessor& p;
        ~TransactionEnd() { p.endUndoTransaction(); }
    } guard { processor };

    processor.setCircuitWithCompensation (slot, circuit);
    // Circuit 3 is written as 0.375 and circuit 8 as 1; the clamp above keeps the value within 0
    // to 1.
    gestureWrite (processor.parameters, "circuitType", slot, (float) circuit * 0.125f);
    if (rebuildFace)
        rebuildFace();
}

void ratioKnobRule (juce::AudioProcessorValueTreeState& tree, int slot, int circuit, double knobValue)
{
    if (! isFetCircuit (circuit))
        return;
    const bool all = knobValue >= 38.5;
    // With the parameter off, moving the knob from 4 to 20 opens no gesture; reaching 38.5 writes
    // 1, and going further writes nothing more.
    if (auto* p = slotParameter (tree, "allButtonsIn", slot))
        if ((p->getValue() > 0.5f) != all)
            gestureWrite (p, all ? 1.0f : 0.0f);
}

//==================================================================================================
LinkedSideB::LinkedSideB (Context c, juce::Slider& sideA, juce::Slider& sideB, juce::String sideABaseId)
    : context (std::move (c))
    , a (sideA)
    , b (sideB)
    , aBaseId (std::move (sideABaseId))
{
}

LinkedSideB::~LinkedSideB()
{
    dragEnded();
}

void LinkedSideB::openGesture()
{
    // Both dragStarted and valueChanged call this, and a begun gesture needs exactly one end, so a
    // second call must do nothing.
    if (openParameter != nullptr)
        return;
    openParameter = slotParameter (context.tree, aBaseId, context.slot());
    if (openParameter != nullptr)
        openParameter->beginChangeGesture();
}

void LinkedSideB::dragStarted()
{
    if (context.linked() && ! context.rewiring())
        openGesture();
}

void LinkedSideB::valueChanged()
{
    if (context.rewiring() || ! context.mouseDownOn (b) || ! context.linked())
        return;
    if (a.getValue() == b.getValue())
        return;
    // Covers a drag that started before LINK was on or during rewiring, when dragStarted opened
    // nothing.
    openGesture();
    a.setValue (b.getValue(), juce::sendNotificationSync);
}

void LinkedSideB::dragEnded()
{
    // The pointer is cleared as it is taken, so a repeated drag end or the destructor cannot end
    // the gesture twice.
    if (auto* p = std::exchange (openParameter, nullptr))
        p->endChangeGesture();
}
} // namespace brovane::wiring
