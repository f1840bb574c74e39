#pragma once

// The rendering half of "knob?": one of the editor's own knobs captured as a filmstrip, without
// its caption and scale, scaled so that its cap is 77/112 of the frame height wide (86.24/112
// for style 6) and centred in every frame, over the piece of faceplate behind it, with the
// control's label engraved at the bottom. The editor finds the knob for the role and passes
// it with what it knows (its circuit, the layout, its plate image); the knob is put back as it
// was before this returns, on every path, and its value moves without notifications, so the
// bound parameter never changes. Message thread.

#include "ArtRequest.h"
#include "ArtWork.h"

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
    bool hidden = false;             // a knob the face hides: it gets its normal geometry and
                                     // knobOnGrid as its bounds meanwhile
    juce::Image plate;               // the faceplate image (invalid: near-black background)
    juce::Rectangle<int> knobOnGrid; // the knob's bounds on the 1120-unit faceplate grid
};

// Whether the knob is laid out for the export (at least 8 x 8 pixels, at knobOnGrid when it
// is hidden), so that it can be captured.
bool isLaidOut (const LabeledKnob& knob, const KnobStripContext& context) noexcept;

// The strip of a laid-out knob, drawn in pieces: a probe of the cap first, then frames until
// each deadline. The knob is put back as it was at the end of every render call, so the editor
// may paint it between them; a knob that is gone by then (its editor closed) ends the work with
// the "editor closed" reply. Its one picture, "strip", is added after the reply's other keys.
std::unique_ptr<ArtWork> makeKnobStripArt (LabeledKnob& knob, const KnobStripContext& context);

// The strip of the knob, drawn at once. Returns the reply without "strip" (the encoder adds it)
// and puts the strip, as a software image, into stripImage; a knob smaller than 8 x 8 answers
// "ok" false with "knob not laid out" and leaves stripImage invalid.
juce::var renderKnobStrip (LabeledKnob& knob, const KnobStripContext& context, juce::Image& stripImage);

// The background of one frame: transparent with alpha; otherwise the piece of the faceplate
// (of the frame's size in grid units) centred on the knob, or near-black without a plate.
juce::Image knobBackgroundTile (const KnobStripContext& context);

// A "knob" reply that says what went wrong ("ok" false, "error"), and the one for a role
// without a knob ("no knob for this role").
juce::var knobErrorReply (const juce::String& role, const juce::String& error);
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
