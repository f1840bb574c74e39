// What the editor lends to the controller's knob filmstrips: its own knob for a role, found
// through the editor's role registration (the info boxes' map), with the circuit shown, the
// layout, the faceplate behind the knobs and the knob's bounds on the design grid. The bridge
// renders the strip from it and puts the knob back as it was.
#include "TarnelCompressorEditor.h"

#include "controls/HelpHover.h"
#include "processor/TarnelCompressorProcessor.h"

namespace
{
// Whether the current circuit has the knob. A knob the face hides is not lent (its maps and
// scale belong to another circuit), except the side-chain knobs: the panel being closed or the
// EXPAND page hides those, not the circuit, and the controller shows them all the same.
bool circuitHasKnob (TarnelCompressorEditor& e, const LabeledKnob& knob)
{
    if (&knob == &e.scHpfKnob)
        return true;
    if (&knob == &e.scLpfKnob)
        return e.processor.getFocusedCircuitTraits().hasScLowPass;
    return knob.isVisible();
}
} // namespace

brovane::KnobArtSource TarnelCompressorEditor::exportKnobArt (const juce::String& role)
{
    brovane::KnobArtSource source;
    source.circuit = currentCircuit;
    source.expanded = expanded;
    source.plate = brovane::plates::circuitPlateImage (currentSkin);

    helpHoverUnit(); // builds the role registration on first use
    for (auto* knob : allKnobs())
        if (helpRoles->roleOf (knob) == role)
        {
            if (circuitHasKnob (*this, *knob))
            {
                source.knob = knob;
                source.knobOnGrid = knob->getBounds(); // a child of the plate view, so on the grid
            }
            break;
        }
    return source;
}
