/*
    The picture is cropped about its centre to the requested width-to-height ratio (full height
    for a wider request, full width for a taller one), drawn stretched into the requested size
    with high-quality resampling, and written as JPEG at quality 0.9. The plate of style 0 is
    lifted by 7 % (its face reads darker than the others).
*/
#include "FaceplateArt.h"

#include "ArtEncoding.h"
#include "ArtRequest.h"

#include "skin/PlatePainting.h"
#include "skin/CircuitSkin.h"

#include <BridgePlateData.h>
#include <MixerArtData.h>

namespace brovane::art
{
EncodedPicture faceplatePicture (int style) noexcept
{
    switch (style)
    {
        case 0: return { BridgePlateData::bridge_plate_style0_jpg, (size_t) BridgePlateData::bridge_plate_style0_jpgSize };
        case 1: return { BridgePlateData::bridge_plate_style1_jpg, (size_t) BridgePlateData::bridge_plate_style1_jpgSize };
        case 2: return { BridgePlateData::bridge_plate_style2_jpg, (size_t) BridgePlateData::bridge_plate_style2_jpgSize };
        case 5: return { BridgePlateData::bridge_plate_style5_jpg, (size_t) BridgePlateData::bridge_plate_style5_jpgSize };
        case 6: return { BridgePlateData::bridge_plate_style6_jpg, (size_t) BridgePlateData::bridge_plate_style6_jpgSize };
        case 7: return { MixerArtData::mixer_background_jpg, (size_t) MixerArtData::mixer_background_jpgSize };
        case 3:
        case 4:
        case 8:
        {
            const auto plate = plates::embeddedPlateBytes (style);
            return { plate.data, plate.size };
        }
        default: return {};
    }
}

namespace
{
// Rows drawn in one piece: about half a million pixels of the largest plate.
constexpr int rowsPerPiece = 200;

// The embedded pictures' size, counted for a request before its picture is decoded.
constexpr int pictureWidth = 2240, pictureHeight = 1504;

// Red, green and blue times 1.07, rounded, at most 255, in rows y0 to y1 - 1.
void brighten (juce::Image& image, int y0, int y1)
{
    juce::Image::BitmapData data (image, 0, y0, image.getWidth(), y1 - y0, juce::Image::BitmapData::readWrite);
    const auto lift = [] (juce::uint8 c) { return (juce::uint8) juce::jmin (255, juce::roundToInt (c * 1.07f)); };
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            data.setPixelColour (x, y, juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue())));
        }
}

juce::Rectangle<int> centredCrop (int W, int H, float aspect) noexcept
{
    int cropW = W, cropH = H;
    if ((float) W / (float) H > aspect)
        cropW = juce::roundToInt (aspect * (float) H);
    else
        cropH = juce::roundToInt ((float) W / aspect);
    cropW = juce::jlimit (1, W, cropW);
    cropH = juce::jlimit (1, H, cropH);
    return { (W - cropW) / 2, (H - cropH) / 2, cropW, cropH };
}
} // namespace

juce::var buildPlateArt (const juce::var& request, int focusedCircuit)
{
    return finishNow (*makePlateArt (request, focusedCircuit));
}

juce::var buildPlateArt (const juce::var& request, int focusedCircuit,
                         const std::function<EncodedPicture (int style)>& pictureOf)
{
    return finishNow (*makePlateArt (request, focusedCircuit, pictureOf));
}

std::unique_ptr<ArtWork> makePlateArt (const juce::var& request, int focusedCircuit,
                                       std::function<EncodedPicture (int style)> pictureOf)
{
    const int w = readInt (request, "w", 1230, 64, 2400);
    const int h = readInt (request, "h", 790, 32, 1600);
    const int circuit = chooseCircuit (request, focusedCircuit);
    const auto& skin = *circuitSkin (circuit);

    auto work = std::make_unique<PiecedArtWork>();
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "plate");
    reply->setProperty ("circuit", circuit);
    work->reply = juce::var (reply);
    work->bytes = pictureBytes (w, h) + pictureBytes (pictureWidth, pictureHeight);

    // The decoded picture lives from the first piece to the last.
    auto picture = std::make_shared<juce::Image>();
    auto* self = work.get();
    work->pieces.push_back ([self, reply, picture, pictureOf = std::move (pictureOf), &skin, w, h] {
        const auto bytes = pictureOf != nullptr ? pictureOf (skin.style) : EncodedPicture {};
        if (bytes.data != nullptr && bytes.size > 0)
            *picture = juce::ImageFileFormat::loadFrom (bytes.data, bytes.size);
        if (! picture->isValid())
        {
            reply->setProperty ("ok", false);
            self->finished = true;
            return;
        }
        reply->setProperty ("ok", true);
        reply->setProperty ("w", w);
        reply->setProperty ("h", h);
        reply->setProperty ("ink", colourHex (skin.ink));
        reply->setProperty ("image", juce::String());
        self->pictures.push_back ({ "image", juce::Image (juce::Image::RGB, w, h, true, juce::SoftwareImageType()), false });
    });

    for (int y0 = 0; y0 < h; y0 += rowsPerPiece)
        work->pieces.push_back ([self, picture, &skin, w, h, y0] {
            const int y1 = juce::jmin (h, y0 + rowsPerPiece);
            auto& image = self->pictures.front().image;
            const auto crop = centredCrop (picture->getWidth(), picture->getHeight(), (float) w / (float) h);
            {
                juce::Graphics g (image);
                g.reduceClipRegion (0, y0, w, y1 - y0);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.drawImage (*picture, 0, 0, w, h, crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight());
            }
            if (skin.style == 0)
                brighten (image, y0, y1);
            if (y1 >= h)
                *picture = {};
        });
    return work;
}
} // namespace brovane::art
