#pragma once

// The "button?" reply: one hardware key of a circuit's faceplate, idle, on or held down, with
// an optional arrow beside its label, as a PNG. Message thread.

#include "ArtWork.h"

namespace brovane::art
{
// Key labels drawn bold (weight 700) with the given arrow form (-2..2), for the button art only.
void setFontWeightOverride (int arrow) noexcept;
// Both key label settings back to 0 (each painter's own weight, no arrow).
void clearFontWeightOverride() noexcept;

// Sets the bold weight and the arrow for its lifetime; both are 0 again when it ends, also when
// drawing ends in an exception.
class ScopedKeyLabelOverride
{
public:
    explicit ScopedKeyLabelOverride (int arrow) noexcept { setFontWeightOverride (arrow); }
    ~ScopedKeyLabelOverride() { clearFontWeightOverride(); }
    ScopedKeyLabelOverride (const ScopedKeyLabelOverride&) = delete;
    ScopedKeyLabelOverride& operator= (const ScopedKeyLabelOverride&) = delete;
};

// The reply to the request's "label", "state", "arrow", "pad", "circuit", "alpha", "w" and
// "h", drawn in one piece; focusedCircuit is the circuit a negative "circuit" stands for. A pad
// that leaves no room for a key (2 x pad at least the smaller side) gives the empty background,
// still "ok".
std::unique_ptr<ArtWork> makeButtonArt (const juce::var& request, int focusedCircuit);

// The same reply, drawn and encoded at once.
juce::var buildButtonArt (const juce::var& request, int focusedCircuit);
} // namespace brovane::art
