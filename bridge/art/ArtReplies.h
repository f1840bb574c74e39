#pragma once

// The art requests as the bridge's dispatcher meets them: one call per request that either
// returns the reply to send at once or, for knob strips, renders and hands the strip to the
// encoder pool. Message thread.

#include "KnobStripArt.h"
#include "StripEncoding.h"

namespace brovane::art
{
// The reply to "art?", "plate?", "button?", "rail?" or "fader?" (focusedCircuit: the circuit a
// negative "circuit" stands for); undefined for any other type.
juce::var buildArtReply (const juce::String& type, const juce::var& request, int focusedCircuit);

// The request half of a "knob?" context: "role", "label" (when the request has that key, even
// empty; otherwise catalogLabel of the role) and the filmstrip keys ("alpha" false by default).
// The editor fills in its circuit, layout, plate and the knob's place.
KnobStripContext readKnobRequest (const juce::var& request,
                                  const std::function<juce::String (const juce::String& role)>& catalogLabel);

// What became of a "knob?" request.
enum class KnobRequestOutcome
{
    answered, // an error reply went out at once
    queued,   // the strip was rendered and waits for the encoder
    dropped,  // the pool was full (jobs or bytes): nothing rendered, nothing sent
};

// The "knob?" request once the editor is open. knob is the editor's knob for context.role
// (null: "no knob for this role"); a knob that is not laid out answers at once too. The pool's
// bounds are checked before anything is rendered. link carries the bridge's alive flag,
// connected test and send function for the pool job; its reply and strip are filled here.
KnobRequestOutcome answerKnobRequest (LabeledKnob* knob, const KnobStripContext& context, StripEncoderPool& pool,
                                      const StripJob& link);
} // namespace brovane::art
