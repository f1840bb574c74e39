#pragma once

// The "plate?" reply: a circuit's faceplate picture cropped to the requested aspect, scaled to
// the requested size and sent as JPEG. The nine pictures (one per skin style, 2240 x 1504) are
// embedded as encoded files and decoded at every request; none is kept. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace brovane::art
{
// The encoded bytes of a picture; null and 0 when there is none.
struct EncodedPicture
{
    const void* data = nullptr;
    size_t size = 0;
};

// The embedded faceplate picture of a skin style 0..8: the editor's JPEG plates for styles 3,
// 4 and 8, the mixer panel's background for style 7, the controller's own JPEGs for the rest.
EncodedPicture faceplatePicture (int style) noexcept;

// Builds the reply from the request's "circuit", "w" and "h"; focusedCircuit is the circuit a
// negative "circuit" stands for. A picture that does not decode answers "ok" false.
juce::var buildPlateArt (const juce::var& request, int focusedCircuit);

// The same with the pictures taken from pictureOf (by style) instead of the embedded ones.
juce::var buildPlateArt (const juce::var& request, int focusedCircuit,
                         const std::function<EncodedPicture (int style)>& pictureOf);
} // namespace brovane::art
