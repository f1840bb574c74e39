#pragma once

// Draws the filmstrip knobs: every frame shows the knob of one design at the angle the
// rendering code's frame law assigns to that frame, centred in its square so that the drawn
// knob has exactly the widget's knob size.

#include "KnobDesigns.h"

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
// Knob size in frame pixels for a design (the frame side divided by the kind's draw factor).
float knobSizeInFrame (const KnobDesign& design);

// Value angle (radians) shown by frame k of an n-frame strip.
float frameAngle (int k, int frames);

// One knob of the design at the angle, centred in box, knob size s (pixels).
void paintKnob (juce::Graphics& g, const KnobDesign& design, juce::Rectangle<float> box, float s, float angleRadians);

// The whole strip: frameSize x (frameSize x frames), frames stacked top to bottom.
juce::Image paintKnobStrip (const KnobDesign& design);
} // namespace artgen
