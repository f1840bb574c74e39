#pragma once

// What the controller bridge asks of the plug-in's open editor. The editor implements this
// interface; the bridge finds it through the processor's active editor and does without it when
// the editor does not implement it.

#include <juce_graphics/juce_graphics.h>

class LabeledKnob;

namespace brovane
{
// What the editor lends to a knob filmstrip for the controller: its own knob for a role and what
// surrounds that knob. The bridge renders the strip from it on the message thread and puts the
// knob back as it was before it returns.
struct KnobArtSource
{
    LabeledKnob* knob = nullptr;     // the editor's knob for the role; null: no knob for it
    int circuit = 0;                 // the editor's current circuit
    bool expanded = false;           // the EXPAND layout is showing (smaller knobs)
    bool hidden = false;             // the face hides the knob: it is drawn at knobOnGrid meanwhile
    juce::Image plate;               // the faceplate image behind the knobs (invalid: none)
    juce::Rectangle<int> knobOnGrid; // the knob's bounds on the 1120-unit faceplate grid; for a
                                     // hidden knob those of its place on the normal page
};

class BridgeEditorHooks
{
public:
    virtual ~BridgeEditorHooks() = default;

    /** True while the editor's separate mixer window exists and is visible. */
    virtual bool isMixerWindowShowing() const = 0;

    /** Opens (true) or closes (false) the separate mixer window. */
    virtual void showMixerWindow (bool shouldShow) = 0;

    /** The editor's knob for one of the controller's 17 knob roles ("threshold", "ratio", ...,
        "makeup_b"), shown or hidden by the face, with its circuit, layout and faceplate.
        Message thread. An editor that lends no knobs keeps this default: every role then has
        no knob. */
    virtual KnobArtSource exportKnobArt (const juce::String& role)
    {
        juce::ignoreUnused (role);
        return {};
    }
};
} // namespace brovane
