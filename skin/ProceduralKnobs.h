#pragma once

// The knob kinds drawn wholly by code: 0 (dark knurled skirt, warm metal centre), 3 (dark
// face with a blue value arc), 4 (black knurl, cool metal centre), 6 (shading ring over the
// backdrop image), 10 (dark fluted knob, cream dot) and 13 (silver ribbed knob, dark dot).
// The layer functions of KnobRendering.h dispatch to these; each returns false for a kind
// that is not procedural.

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// True for the kinds 0, 3, 4, 6, 10 and 13.
bool isProceduralKnobKind (int kind) noexcept;

// Static back layer (shadows, skirt, body) of a procedural kind; box in pixels, s in pixels.
bool drawProceduralBackLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s);

// Rotating cap, drawn in a frame the caller has already rotated by angleRadians about the
// box centre; altIndicator nonzero suppresses kind 0's pointer line and kind 3's track and value
// arc (the ring outside its face), leaving kind 3 its bare face and pointer.
bool drawProceduralCap (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s,
                        float angleRadians, int altIndicator);

// Static top layer (shading, bevels, centre caps) of a procedural kind.
bool drawProceduralTopLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s);
} // namespace brovane
