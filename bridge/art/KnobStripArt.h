#pragma once

// The rendering half of "knob?": one of the editor's own knobs captured as a filmstrip, without
// its caption and scale, scaled so that its cap is 77/112 of the frame height wide (86.24/112
// for style 6) and centred in every frame, over the piece of faceplate behind it, with the
// control's label engraved at the bottom. The editor finds the knob for the role and passes
// it with what it knows (its circuit, the layout, its plate image); the knob is put back as it
// was before this returns, on every path, and its value moves without notifications, so the
// bound parameter never changes. Message thread.

#include "ArtRequest.h"

#include <juce_graphics/juce_graphics.h>

class LabeledKnob;

namespace brovane::art
{
// The 17 roles a "knob?" request may name, compared exactly.
const juce::StringArray& knobRoles();
bool isKnobRole (const juce::String& role);

// What the editor knows about the knob and its surroundings.
struct KnobStripContext
{
    juce::String role;
    juce::String label;              // empty: no caption in the frames
    FilmstripRequest strip;          // frames, frame size, alpha, exact position
    int circuit = 0;                 // the editor's current circuit
    bool expanded = false;           // EXPAND layout: the knob gets its normal geometry meanwhile
    juce::Image plate;               // the faceplate image (invalid: near-black background)
    juce::Rectangle<int> knobOnGrid; // the knob's bounds on the 1120-unit faceplate grid
};

// The strip of the knob. Returns the reply without "strip" (the encoder adds it) and puts the
// strip, as a software image, into stripImage; a knob smaller than 8 x 8 answers "ok" false
// with "knob not laid out" and leaves stripImage invalid.
juce::var renderKnobStrip (LabeledKnob& knob, const KnobStripContext& context, juce::Image& stripImage);

// The background of one frame: transparent with alpha; otherwise the piece of the faceplate
// (of the frame's size in grid units) centred on the knob, or near-black without a plate.
juce::Image knobBackgroundTile (const KnobStripContext& context);

// The "no knob for this role" reply.
juce::var noKnobReply (const juce::String& role);

// The knob size of the normal layout for a role on a skin style (knobNow: the knob's present size).
float normalKnobSize (const juce::String& role, int style, float knobNow) noexcept;

// Where the cap of a probe snapshot lies: rows are scanned for pixels with alpha above 200.
struct CapPosition
{
    bool found = false;
    int width = 0;           // capWidth when found
    juce::Point<int> centre; // in snapshot pixels
};
CapPosition findCap (const juce::Image& probe);
} // namespace brovane::art
