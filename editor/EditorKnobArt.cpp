// What the editor lends to the controller's knob filmstrips: its own knob for a role, found
// through the editor's role registration (the info boxes' map), with the circuit shown, the
// layout, the faceplate behind the knobs and the knob's bounds on the design grid. The bridge
// renders the strip from it and puts the knob back as it was.
#include "TarnelCompressorEditor.h"

#include "controls/HelpHover.h"
#include "processor/TarnelCompressorProcessor.h"

brovane::KnobArtSource TarnelCompressorEditor::exportKnobArt (const juce::String& role)
{
    brovane::KnobArtSource source;
    source.circuit = currentCircuit;
    source.expanded = expanded;
    source.plate = brovane::plates::circuitPlateImage (currentSkin);

    // Where the layout puts a knob on the normal page of this face. It places every knob,
    // shown or not, so a knob the face hides has its place there too.
    const auto normalPlace = [this] (const LabeledKnob& knob) {
        brovane::editorlayout::LayoutInput input;
        input.circuit = currentCircuit;
        input.style = (currentSkin != nullptr ? currentSkin : brovane::circuitSkin (currentCircuit))->style;
        input.hasScLowPass = processor.getFocusedCircuitTraits().hasScLowPass;
        const auto layout = brovane::editorlayout::layoutEditor (input);
        for (const auto& [name, placement] : layout.knobs)
            if (layoutTarget (name) == &knob)
                return placement.bounds;
        for (const auto& [name, bounds] : layout.bounds)
            if (layoutTarget (name) == &knob)
                return bounds;
        return knob.getBounds();
    };

    // Every knob with the role is lent, also one the face hides (the ratio knob of the FET
    // circuits, the time-constant knob off KV-670, the side-chain knobs of a closed panel): the
    // export lays it out at its normal place meanwhile.
    helpHoverUnit(); // builds the role registration on first use
    for (auto* knob : allKnobs())
        if (helpRoles->roleOf (knob) == role)
        {
            source.knob = knob;
            source.hidden = ! knob->isVisible();
            source.knobOnGrid = source.hidden ? normalPlace (*knob) : knob->getBounds(); // a child of the plate view, so on the grid
            break;
        }
    return source;
}
