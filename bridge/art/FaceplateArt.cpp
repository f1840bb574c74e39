/*
    The picture is cropped about its centre to the requested width-to-height ratio (full height
    for a wider request, full width for a taller one), drawn stretched into the requested size
    with high-quality resampling, and written as JPEG at quality 0.9. The plate of style 0 is
    lifted by 7 % (its face reads darker than the others).
*/
#include "FaceplateArt.h"

#include "ArtEncoding.h"
#include "ArtRequest.h"

#include "editor/PlatePainting.h"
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
// Red, green and blue times 1.07, rounded, at most 255.
void brighten (juce::Image& image)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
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
    return buildPlateArt (request, focusedCircuit, faceplatePicture);
}

juce::var buildPlateArt (const juce::var& request, int focusedCircuit,
                         const std::function<EncodedPicture (int style)>& pictureOf)
{
    const int w = readInt (request, "w", 1230, 64, 2400);
    const int h = readInt (request, "h", 790, 32, 1600);
    const int circuit = chooseCircuit (request, focusedCircuit);
    const auto& skin = *circuitSkin (circuit);

    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "plate");
    reply->setProperty ("circuit", circuit);

    const auto bytes = pictureOf != nullptr ? pictureOf (skin.style) : EncodedPicture {};
    const auto picture = bytes.data != nullptr && bytes.size > 0 ? juce::ImageFileFormat::loadFrom (bytes.data, bytes.size)
                                                                 : juce::Image();
    if (! picture.isValid())
    {
        reply->setProperty ("ok", false);
        return juce::var (reply);
    }

    const auto crop = centredCrop (picture.getWidth(), picture.getHeight(), (float) w / (float) h);
    juce::Image image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (picture, 0, 0, w, h, crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight());
    }
    if (skin.style == 0)
        brighten (image);

    reply->setProperty ("ok", true);
    reply->setProperty ("w", w);
    reply->setProperty ("h", h);
    reply->setProperty ("ink", colourHex (skin.ink));
    reply->setProperty ("image", imageToBase64Jpeg (image));
    return juce::var (reply);
}
} // namespace brovane::art
