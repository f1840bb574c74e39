/*
 * Draws a reply's pieces up to a deadline and, once they are done, fills its picture keys with
 * Base64; finishNow runs both steps back to back.
 */
#include "ArtWork.h"

#include "ArtEncoding.h"

#include <limits>

namespace brovane::art
{
ArtPicture stripPicture (const juce::Image& strip, bool alpha)
{
    return { "strip", strip, encodesAsPng (alpha, strip.getHeight()) };
}

juce::int64 pictureBytes (int w, int h) noexcept
{
    // The cast comes first, so 30000 x 30000 gives 3,600,000,000 and does not overflow an int.
    return (juce::int64) juce::jmax (0, w) * juce::jmax (0, h) * 4;
}

bool PiecedArtWork::render (double deadlineMs)
{
    do
    {
        // An empty list draws nothing and counts as done.
        if (next < pieces.size())
            pieces[next++]();
    } while (! finished && next < pieces.size() && juce::Time::getMillisecondCounterHiRes() < deadlineMs);
    return finished || next >= pieces.size();
}

void writePictures (const juce::var& reply, const std::vector<ArtPicture>& pictures)
{
    // The var shares its object, so a const reply is still filled in place.
    auto* object = reply.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& p : pictures)
        object->setProperty (p.field, toBase64 (p.png ? writePng (p.image) : writeJpeg (p.image)));
}

juce::var finishNow (ArtWork& work)
{
    while (! work.render (std::numeric_limits<double>::max()))
    {
    }
    writePictures (work.reply, work.pictures);
    return work.reply;
}
} // namespace brovane::art
