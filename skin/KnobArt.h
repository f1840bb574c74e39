#pragma once

// The embedded knob art, decoded once per image on first use and kept for the life of the
// module, and the rule by which a knob picks its kind from the skin and falls back to a
// procedural kind when its art is missing.

#include "skin/KnobArtTable.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace brovane
{
// The decoded image (empty while its data does not decode); decodes only while empty.
const juce::Image& loadKnobArt (KnobArtImage image);

// Decodes PNG (or any registered format) bytes in place; empty when nothing recognises them.
juce::Image decodeKnobArt (const void* data, size_t numBytes);

// The embedded bytes of an image (null and 0 when none are compiled in).
struct KnobArtBytes
{
    const void* data = nullptr;
    size_t size = 0;
};
KnobArtBytes knobArtBytes (KnobArtImage image) noexcept;

// What the knob widget knows when it picks its kind.
struct KnobKindRequest
{
    int skinKind = 0;      // the skin's knobKind
    bool stepped = false;  // the knob has stepped values
    bool altArt1 = false;  // alternate art for kind 1 (kind 2)
    bool altArt11 = false; // alternate art for kind 11 (kind 12)
    bool altArt16 = false; // alternate art for kind 16 (kind 17)
};

// The kind to draw, given which art images are present.
int resolveKnobKind (const KnobKindRequest& request, const std::function<bool (KnobArtImage)>& isPresent);

// The kind to draw with the embedded art (decodes the images it asks about).
int resolveKnobKind (const KnobKindRequest& request);

// Art of a resolved kind for drawKnobCap, drawKnobBackLayer and drawKnobTopLayer
// (null when the kind has none).
const juce::Image* knobCapArt (int resolvedKind);
const juce::Image* knobBackArt (int resolvedKind);
const juce::Image* knobTopArt (int resolvedKind);

// The square (pixels) the kind-6 backdrop is stretched into for a knob box and size.
juce::Rectangle<float> knobBackdropArea (juce::Rectangle<float> box, float s) noexcept;

// Draws the backdrop under a kind-6 knob (nothing when the image is empty).
void drawKnobBackdrop (juce::Graphics& g, juce::Rectangle<float> box, float s);
} // namespace brovane
