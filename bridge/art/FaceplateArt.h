#pragma once

// The "plate?" reply: a circuit's faceplate picture cropped to the requested aspect, scaled to
// the requested size and sent as JPEG. The nine pictures (one per skin style, 2240 x 1504) are
// embedded as encoded files and decoded at every request; none is kept. Message thread.

#include "ArtWork.h"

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

// The reply to the request's "circuit", "w" and "h"; focusedCircuit is the circuit a negative
// "circuit" stands for. A picture that does not decode answers "ok" false. The picture is
// decoded in one piece and drawn a band of rows a piece; pictureOf (by style) gives the encoded
// pictures (faceplatePicture when not given).
std::unique_ptr<ArtWork> makePlateArt (const juce::var& request, int focusedCircuit,
                                       std::function<EncodedPicture (int style)> pictureOf = faceplatePicture);

// The same reply, drawn and encoded at once.
juce::var buildPlateArt (const juce::var& request, int focusedCircuit);
juce::var buildPlateArt (const juce::var& request, int focusedCircuit,
                         const std::function<EncodedPicture (int style)>& pictureOf);
} // namespace brovane::art
