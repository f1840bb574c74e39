#include "FaderStripArt.h"

#include "ArtEncoding.h"
#include "ArtRequest.h"

#include "controls/FaderArt.h"
#include "skin/CircuitSkin.h"

namespace brovane::art
{
std::unique_ptr<ArtWork> makeFaderArt (const juce::var& request)
{
    const auto strip = readFilmstripRequest (request, true);
    const bool bipolar = readFlag (request, "bipolar", false);
    const int w = strip.width, h = strip.height;
    const auto& skin = *circuitSkin (0);

    auto work = std::make_unique<PiecedArtWork>();
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "fader");
    reply->setProperty ("ok", true);
    if (strip.exact)
    {
        reply->setProperty ("exact", true);
        reply->setProperty ("pos", strip.pos);
    }
    reply->setProperty ("bipolar", bipolar);
    reply->setProperty ("frames", strip.frames);
    reply->setProperty ("w", w);
    reply->setProperty ("h", h);
    reply->setProperty ("format", "png");
    reply->setProperty ("ink", colourHex (skin.ink));
    reply->setProperty ("strip", juce::String());
    work->reply = juce::var (reply);
    work->pictures.push_back ({ "strip", {}, true });
    work->bytes = pictureBytes (w, strip.stripHeight());

    auto* self = work.get();
    for (int i = 0; i < strip.frames; ++i)
        work->pieces.push_back ([self, strip, bipolar, &skin, w, h, i] {
            // Each frame clears its own rows: clearing a strip of 128 large frames at once would
            // take one piece as long as many frames.
            auto& image = self->pictures.front().image;
            if (! image.isValid())
                image = juce::Image (strip.alpha ? juce::Image::ARGB : juce::Image::RGB, w, strip.stripHeight(), false,
                                     juce::SoftwareImageType());
            image.clear ({ 0, i * h, w, h });

            juce::Graphics g (image);
            // The cap reaches past the ends of the travel: each frame keeps to its own rows, so
            // that no frame shows a piece of its neighbour's cap.
            g.reduceClipRegion (0, i * h, w, h);
            if (! strip.alpha)
            {
                g.setColour (juce::Colour (0xff1a1a1a));
                g.fillRect (0, i * h, w, h);
            }
            g.addTransform (juce::AffineTransform::translation (0.0f, (float) (i * h)));
            const juce::Rectangle<float> track ((float) w / 2.0f - 7.0f, 8.0f, 14.0f, (float) h - 16.0f);
            renderFaderArt (g, skin, track, strip.framePosition (i), bipolar);
        });
    return work;
}

juce::var buildFaderArt (const juce::var& request)
{
    return finishNow (*makeFaderArt (request));
}
} // namespace brovane::art
