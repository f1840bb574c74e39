#pragma once

// Needle-meter faces: the decibel-to-travel law, the printed scale and the four housing layers.
// A meter is painted as ladder (recess), bezel, window (face colour), face (scale), the
// widget's own needle, then the glass overlay (drawNeedle). Areas are in pixels.

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
struct CircuitSkin;

// Needle fraction 0..1 for a level in dB; mode 1 is the linear -40..+20 dB scale, any other
// mode the VU scale. NaN reads as the bottom of the scale, +infinity as the top.
float vuScaleFraction (float dB, int mode) noexcept;

// Needle angle in radians, clockwise from straight up, for a fraction 0..1.
float vuNeedleAngle (float fraction) noexcept;

// Pivot of the needle and radius of the printed arc (pixels) for a face area.
struct VuFaceGeometry
{
    juce::Point<float> pivot;
    float arcRadius = 0.0f;
    float unit = 0.0f; // pixels per design unit of the 1000 x 391 face
};
VuFaceGeometry vuFaceGeometry (juce::Rectangle<float> area) noexcept;

// Arc, ticks and numerals in the ink colour; lineScale and fontScale thicken strokes and
// enlarge numerals (1 on the editor).
void drawVuFace (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink,
                 float lineScale, float fontScale, int mode);

// Bevelled recess in four grey facets (lighter greys for the light plate of style 4).
void drawMeterLadder (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> area);

// One-pixel dark ring around the snapped area.
void drawMeterBezel (juce::Graphics& g, juce::Rectangle<float> area);

// The illuminated face colour of the skin's style.
void drawMeterWindow (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> area);

// Glass over the face: inner shadows and a glare band turned by 24 degrees.
void drawNeedle (juce::Graphics& g, juce::Rectangle<float> area);
// The two halves of drawNeedle, in its order: the inner shadows along the top and the sides,
// then the glare band (one fill, so it can be rendered apart and blitted over the shadows).
void drawGlassShadows (juce::Graphics& g, juce::Rectangle<float> area);
void drawGlassGlare (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace brovane
