#include "RailArt.h"

#include "ArtEncoding.h"
#include "ArtRequest.h"

#include "controls/RailMeter.h"

namespace brovane::art
{
namespace
{
// One rail at a fraction, with a row below it for the faint line the painter draws there.
juce::String renderRailImage (int w, int h, bool level, float fraction)
{
    juce::Image image (juce::Image::ARGB, w, h + 1, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawRail (g, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), level, fraction, -1.0f, false);
    }
    return imageToBase64Png (image);
}
} // namespace

juce::var buildRailArt (const juce::var& request)
{
    const int w = readInt (request, "w", 20, 6, 200);
    const int h = readInt (request, "h", 176, 20, 600);
    const bool level = readText (request, "kind", "gr") != "gr";

    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "rail");
    reply->setProperty ("ok", true);
    reply->setProperty ("kind", level ? "level" : "gr");
    reply->setProperty ("w", w);
    reply->setProperty ("h", h + 1);
    // A level rail's fraction is the empty part above its fill.
    reply->setProperty ("empty", renderRailImage (w, h, level, level ? 1.0f : 0.0f));
    reply->setProperty ("full", renderRailImage (w, h, level, level ? 0.0f : 1.0f));
    if (! level)
    {
        juce::Array<juce::var> table;
        for (int i = 0; i <= 60; ++i)
            table.add ((double) railFraction (0.5f * (float) i));
        reply->setProperty ("table", table);
    }
    return juce::var (reply);
}
} // namespace brovane::art
