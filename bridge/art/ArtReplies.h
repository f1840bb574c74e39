#pragma once

// The art requests as the bridge's dispatcher meets them: the work of drawing each reply, which
// the art queue draws and the encoder pool encodes and sends, and the replies that go out at
// once (errors, and requests beyond the queue's bounds). Message thread.

#include "ArtWorkQueue.h"
#include "KnobStripArt.h"

namespace brovane::art
{
// The work of the reply to "art?", "plate?", "button?", "rail?" or "fader?" (focusedCircuit: the
// circuit a negative "circuit" stands for); null for any other type.
std::unique_ptr<ArtWork> makeArtWork (const juce::String& type, const juce::var& request, int focusedCircuit);

// The same reply, drawn and encoded at once; undefined for any other type.
juce::var buildArtReply (const juce::String& type, const juce::var& request, int focusedCircuit);

// The answer to one of those requests when the art queue is full: "t" the reply's type, "ok"
// false, "error" "too many art requests".
juce::var artQueueFullReply (const juce::String& type);

// The request half of a "knob?" context: "role", "label" (when the request has that key, even
// empty; otherwise catalogLabel of the role) and the filmstrip keys ("alpha" false by default).
// The editor fills in its circuit, layout, plate and the knob's place.
KnobStripContext readKnobRequest (const juce::var& request,
                                  const std::function<juce::String (const juce::String& role)>& catalogLabel);

// What became of a "knob?" request.
enum class KnobRequestOutcome
{
    answered, // an error reply went out at once
    queued,   // the strip waits in the art queue
    dropped,  // the queue was full (requests or bytes): nothing drawn, nothing sent
};

// The "knob?" request once the editor is open. knob is the editor's knob for context.role
// (null: "no knob for this role"); a knob that is not laid out answers at once too. The queue's
// bounds are checked before anything is drawn. link carries the bridge's alive flag, connected
// test and send function for the reply.
KnobRequestOutcome answerKnobRequest (LabeledKnob* knob, const KnobStripContext& context, ArtWorkQueue& queue,
                                      const StripJob& link);
} // namespace brovane::art
