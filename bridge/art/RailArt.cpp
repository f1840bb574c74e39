/*
 * Answers a rail request in two stages: makeRailArt fills in the reply with blank picture keys,
 * then queues two pieces that each draw one rail and append it to the work's pictures under its
 * key. buildRailArt puts the same work through finishNow, so both routes share one layout.
 */
#include "RailArt.h"

#include "ArtRequest.h"

#include "controls/RailMeter.h"

namespace brovane::art
{
namespace
{
// One rail at a fraction, with a row below it for the faint line the painter draws there.
juce::Image renderRailImage (int w, int h, bool level, float fraction)
{
    juce::Image image (juce::Image::ARGB, w, h + 1, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    drawRail (g, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), level, fraction, -1.0f, false);
    return image;
}
} // namespace

std::unique_ptr<ArtWork> makeRailArt (const juce::var& request)
{
    const int w = readInt (request, "w", 20, 6, 200);
    const int h = readInt (request, "h", 176, 20, 600);
    // A kind other than "gr" is drawn as a level rail, and the reply names the kind chosen, not
    // the text received.
    const bool level = readText (request, "kind", "gr") != "gr";

    auto work = std::make_unique<PiecedArtWork>();
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "rail");
    reply->setProperty ("ok", true);
    reply->setProperty ("kind", level ? "level" : "gr");
    reply->setProperty ("w", w);
    reply->setProperty ("h", h + 1);
    reply->setProperty ("empty", juce::String());
    reply->setProperty ("full", juce::String());
    if (! level)
    {
        juce::Array<juce::var> table;
        // Entry i stands for i / 2 dB: 6 dB is at index 12, and the last index, 60, is 30 dB.
        for (int i = 0; i <= 60; ++i)
            table.add ((double) railFraction (0.5f * (float) i));
        reply->setProperty ("table", table);
    }
    work->reply = juce::var (reply);
    work->bytes = 2 * pictureBytes (w, h + 1);

    // A level rail's fraction is the empty part above its fill.
    auto* self = work.get();
    // The pieces are stored in the work they point to, so the plain pointer holds while the work
    // lives, even after the unique_ptr is moved.
    for (const auto& [field, fraction] : { std::pair<const char*, float> { "empty", level ? 1.0f : 0.0f },
                                           { "full", level ? 0.0f : 1.0f } })
        work->pieces.push_back ([self, w, h, level, field = juce::Identifier (field), fraction = fraction] {
            self->pictures.push_back ({ field, renderRailImage (w, h, level, fraction), true });
        });
    return work;
}

juce::var buildRailArt (const juce::var& request)
{
    return finishNow (*makeRailArt (request));
}
} // namespace brovane::art
