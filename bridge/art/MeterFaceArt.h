#pragma once

// The "art?" reply: the still parts of a circuit's needle meter as two pictures (the face
// without its needle, and the glass that lies over the needle) with the needle's pivot, length,
// width, colour and its angle for every 0.5 dB from 0 down to -50 dB, so that the controller can
// draw the needle between the two pictures. Message thread.

#include "ArtWork.h"

namespace brovane::art
{
// The reply to the request's "circuit", "boxW", "boxH", "outW", "stroke", "font" and
// "fillFace", drawn one picture a piece; focusedCircuit is the circuit a negative "circuit"
// stands for.
std::unique_ptr<ArtWork> makeMeterFaceArt (const juce::var& request, int focusedCircuit);

// The same reply, drawn and encoded at once.
juce::var buildMeterFaceArt (const juce::var& request, int focusedCircuit);
} // namespace brovane::art
