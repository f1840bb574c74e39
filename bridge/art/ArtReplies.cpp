/*
 * Maps an art request's type to the work that draws its reply, and settles knob requests.
 * buildArtReply finishes such work on the spot, while answerKnobRequest hands a knob's strip to
 * the queue. readKnobRequest comes first for a knob: it fills the context from the request, and
 * that context then decides between an error reply and the queue.
 */
#include "ArtReplies.h"

#include "ButtonArt.h"
#include "FaceplateArt.h"
#include "FaderStripArt.h"
#include "MeterFaceArt.h"
#include "RailArt.h"

#include "controls/LabeledKnob.h"

namespace brovane::art
{
std::unique_ptr<ArtWork> makeArtWork (const juce::String& type, const juce::var& request, int focusedCircuit)
{
    if (type == "art?")
        return makeMeterFaceArt (request, focusedCircuit);
    if (type == "plate?")
        return makePlateArt (request, focusedCircuit);
    if (type == "button?")
        return makeButtonArt (request, focusedCircuit);
    if (type == "rail?")
        return makeRailArt (request);
    if (type == "fader?")
        return makeFaderArt (request);
    return {};
}

juce::var buildArtReply (const juce::String& type, const juce::var& request, int focusedCircuit)
{
    const auto work = makeArtWork (type, request, focusedCircuit);
    return work != nullptr ? finishNow (*work) : juce::var();
}

juce::var artQueueFullReply (const juce::String& type)
{
    auto* reply = new juce::DynamicObject();
    // Dropping the question mark turns the request type into the reply type: "plate?" gives
    // "plate".
    reply->setProperty ("t", type.trimCharactersAtEnd ("?"));
    reply->setProperty ("ok", false);
    reply->setProperty ("error", "too many art requests");
    return juce::var (reply);
}

KnobStripContext readKnobRequest (const juce::var& request,
                                  const std::function<juce::String (const juce::String& role)>& catalogLabel)
{
    KnobStripContext context;
    context.role = readText (request, "role");
    const bool hasLabel = request.getDynamicObject() != nullptr && request.getDynamicObject()->hasProperty ("label");
    context.label = hasLabel ? readText (request, "label") : (catalogLabel != nullptr ? catalogLabel (context.role) : juce::String());
    context.strip = readFilmstripRequest (request, false);
    return context;
}

KnobRequestOutcome answerKnobRequest (LabeledKnob* knob, const KnobStripContext& context, ArtWorkQueue& queue,
                                      const StripJob& link)
{
    // The alive flag is tested before the connected and send functions, so neither is called once
    // the bridge has stopped. A reply that cannot go out is dropped silently, and the outcome is
    // still "answered".
    const auto sendNow = [&link] (const juce::var& reply) {
        if (link.alive != nullptr && link.alive->load() && link.connected != nullptr && link.connected() && link.send != nullptr)
            link.send (reply);
    };

    // The null test must stay ahead of the layout test and the strip work, which both dereference
    // the knob.
    if (knob == nullptr || ! isKnobRole (context.role))
    {
        sendNow (noKnobReply (context.role));
        return KnobRequestOutcome::answered;
    }
    if (! isLaidOut (*knob, context))
    {
        sendNow (knobErrorReply (context.role, "knob not laid out"));
        return KnobRequestOutcome::answered;
    }
    // The queue takes over the work. When it refuses, the request ends as "dropped" without a
    // reply.
    return queue.add (makeKnobStripArt (*knob, context), link) ? KnobRequestOutcome::queued : KnobRequestOutcome::dropped;
}
} // namespace brovane::art
