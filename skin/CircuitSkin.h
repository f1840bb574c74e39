/*
    Per-circuit look of the hardware panels: caption ink, knob kind, key family and how
    engraved text is shaded. Records are constant and live for the whole process.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
struct CircuitSkin
{
    int style = 0;             // panel style id 0..8, one per circuit
    int knobKind = 0;          // knob kind 0..17 (8 unused) drawn for this circuit's knobs
    juce::Colour ink;          // captions and engraved text
    juce::Colour labelColour;  // secondary labels (ratio values beside the ratio keys)
    juce::Colour tickColour;   // tick marks around knobs
    juce::Colour scaleColour;  // small meter-scale numerals
    bool darkInk = false;      // dark ink on a light plate: engraving is a light highlight below
    bool hardwareKeys = false; // push buttons are grey hardware keys rather than lamp keys
};

// Skin of a circuit index 0..8; any other index (negative included) gives the default
// record. Never null; the pointer stays valid for the life of the process.
const CircuitSkin* circuitSkin (int circuitIndex) noexcept;
} // namespace brovane
