#pragma once

// The "fader?" reply: a mixer fader as a filmstrip (frames from the bottom of its travel to the
// top, or one frame at an exact position), drawn by the mixer panel's own fader painter with
// circuit 0's skin and sent as PNG. Message thread.

#include "ArtWork.h"

namespace brovane::art
{
// The reply to the request's "pos", "frames", "bipolar", "alpha", "w" and "h", drawn one frame
// a piece.
std::unique_ptr<ArtWork> makeFaderArt (const juce::var& request);

// The same reply, drawn and encoded at once.
juce::var buildFaderArt (const juce::var& request);
} // namespace brovane::art
