#pragma once

// The "rail?" reply: a gain-reduction or level rail, empty and full, as two PNGs drawn by the
// editor's own rail painter, and for a gain-reduction rail the table that maps 0..30 dB of
// reduction (in 0.5 dB steps) to the fraction the rail pictures show. Message thread.

#include "ArtWork.h"

namespace brovane::art
{
// The reply to the request's "kind", "w" and "h", drawn one picture a piece.
std::unique_ptr<ArtWork> makeRailArt (const juce::var& request);

// The same reply, drawn and encoded at once.
juce::var buildRailArt (const juce::var& request);
} // namespace brovane::art
