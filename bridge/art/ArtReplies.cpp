#include "ArtReplies.h"

#include "ButtonArt.h"
#include "FaceplateArt.h"
#include "FaderStripArt.h"
#include "MeterFaceArt.h"
#include "RailArt.h"

#include "controls/LabeledKnob.h"

namespace brovane::art
{
juce::var buildArtReply (const juce::String& type, const juce::var& request, int focusedCircuit)
{
    if (type == "art?")
        return buildMeterFaceArt (request, focusedCircuit);
    if (type == "plate?")
        return buildPlateArt (request, focusedCircuit);
    if (type == "button?")
        return buildButtonArt (request, focusedCircuit);
    if (type == "rail?")
        return buildRailArt (request);
    if (type == "fader?")
        return buildFaderArt (request);
    return {};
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

KnobRequestOutcome answerKnobRequest (LabeledKnob* knob, const KnobStripContext& context, StripEncoderPool& pool,
                                      const StripJob& link)
{
    const auto sendNow = [&link] (const juce::var& reply) {
        if (link.alive != nullptr && link.alive->load() && link.connected != nullptr && link.connected() && link.send != nullptr)
            link.send (reply);
    };

    if (knob == nullptr || ! isKnobRole (context.role))
    {
        sendNow (noKnobReply (context.role));
        return KnobRequestOutcome::answered;
    }

    const auto& strip = context.strip;
    if (! pool.canAccept (StripEncoderPool::stripBytes (strip.width, strip.height, strip.frames)))
        return KnobRequestOutcome::dropped;

    StripJob job = link;
    job.alpha = strip.alpha;
    job.reply = renderKnobStrip (*knob, context, job.strip);
    if (! job.strip.isValid())
    {
        sendNow (job.reply);
        return KnobRequestOutcome::answered;
    }
    return pool.queueStrip (std::move (job)) ? KnobRequestOutcome::queued : KnobRequestOutcome::dropped;
}
} // namespace brovane::art
