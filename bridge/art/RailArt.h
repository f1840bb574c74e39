#pragma once

// The "rail?" reply: a gain-reduction or level rail, empty and full, as two PNGs drawn by the
// editor's own rail painter, and for a gain-reduction rail the table that maps 0..30 dB of
// reduction (in 0.5 dB steps) to the fraction the rail pictures show. Message thread.

#include <juce_core/juce_core.h>

namespace brovane::art
{
// Builds the reply from the request's "kind", "w" and "h".
juce::var buildRailArt (const juce::var& request);
} // namespace brovane::art
