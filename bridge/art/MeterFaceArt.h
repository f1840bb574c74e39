#pragma once

// The "art?" reply: the still parts of a circuit's needle meter as two pictures (the face
// without its needle, and the glass that lies over the needle) with the needle's pivot, length,
// width, colour and its angle for every 0.5 dB from 0 down to -50 dB, so that the controller can
// draw the needle between the two pictures. Message thread.

#include <juce_core/juce_core.h>

namespace brovane::art
{
// Builds the reply from the request's "circuit", "boxW", "boxH", "outW", "stroke", "font" and
// "fillFace"; focusedCircuit is the circuit a negative "circuit" stands for.
juce::var buildMeterFaceArt (const juce::var& request, int focusedCircuit);
} // namespace brovane::art
