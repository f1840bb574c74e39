#pragma once

// Knob layers: a static back layer, a cap that turns with the value and a static top layer,
// plus kind 14's finger-hole overlay. Art kinds draw filmstrip frames or turned dial images;
// the procedural kinds are in ProceduralKnobs.h. Angles are radians, 0 at 12 o'clock,
// positive clockwise; box and size are in pixels; the knob centre is the box centre.

#include "skin/KnobKindTable.h"

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// Frame of an n-frame strip shown at a value angle: -135 degrees is frame 0, +135 the last,
// clamped beyond; independent of the widget's half range.
int filmstripFrameIndex (float angleRadians, int frameCount) noexcept;

// Frames in a strip image: height / width in integer division, at least 1.
int filmstripFrameCount (const juce::Image& strip) noexcept;

// Net rotation of kind 14's dial image, degrees: 30.24 per unit of a 0 to 10 dial whose
// unit 4.22 sits at 12 o'clock (-127.6 at -135 degrees, +174.8 at +135 degrees).
float dialAngleDegrees (float angleRadians) noexcept;

// The square (pixels) a dial image of kind 14 (or 15) is stretched into.
juce::Rectangle<float> dialImageArea (juce::Rectangle<float> box, float s, bool stepped) noexcept;

// The integer square a filmstrip frame of the given kind is drawn into (empty for other kinds).
juce::Rectangle<int> filmstripFrameArea (int kind, juce::Rectangle<float> box, float s, float artScale) noexcept;

// Static back layer; backArt is the dial back for kinds 14 and 15, else null.
void drawKnobBackLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s,
                        const juce::Image* backArt);

// Rotating cap at the value angle; altIndicator nonzero hides kind 0's pointer and kind 3's value
// ring (track and arc); capArt is the kind's filmstrip or dial cap (or null); artScale scales
// the art of kinds 11 and 12.
void drawKnobCap (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s,
                  float angleRadians, int altIndicator, const juce::Image* capArt,
                  float artScale = defaultKnobArtScale);

// Static top layer; topArt is the dial top for kinds 14 and 15; showIndexMark adds kind 14's
// fixed index mark above the dial.
void drawKnobTopLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s,
                       const juce::Image* topArt, bool showIndexMark);

// Kind 14's six finger holes, turning with the dial, lit from the upper left.
void drawKnobPointerOverlay (juce::Graphics& g, juce::Rectangle<float> box, float s, float angleRadians);
} // namespace brovane
