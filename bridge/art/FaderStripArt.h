#pragma once

// The "fader?" reply: a mixer fader as a filmstrip (frames from the bottom of its travel to the
// top, or one frame at an exact position), drawn by the mixer panel's own fader painter with
// circuit 0's skin and sent as PNG. Message thread.

#include <juce_core/juce_core.h>

namespace brovane::art
{
// Builds the reply from the request's "pos", "frames", "bipolar", "alpha", "w" and "h".
juce::var buildFaderArt (const juce::var& request);
} // namespace brovane::art
