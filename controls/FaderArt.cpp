/*
 * Paints a fader in layers: track slot, unity ticks, blurred cap shadow, cap and outline.
 * renderFaderArt works out the positions from the track rectangle and the fraction, and takes the
 * cap and shadow from two functions that hand back kept images. The shadow is sized by
 * faderCapHeight, which asks for the cap image first, so building the shadow needs the cap
 * decoded. Without a valid cap image a plain rounded body is drawn instead.
 */
#include "controls/FaderArt.h"

#include "controls/FaderLaw.h"
#include "skin/CircuitSkin.h"
#include "skin/KeptUntilShutdown.h"

#include <MixerArtData.h>

#include <cmath>

namespace brovane
{
namespace
{
constexpr int capArtWidth = 123, capArtHeight = 196;
constexpr float capWidth = 24.0f;
constexpr float capCorner = 2.5f;
const juce::Colour capBody (0xff46474c);
} // namespace

juce::Image decodeFaderCap (const void* data, size_t numBytes, int width, int height)
{
    // The size is multiplied as size_t so that it cannot overflow an int; for 123 x 196 it must be
    // 96432 bytes.
    if (data == nullptr || width <= 0 || height <= 0 || numBytes != (size_t) width * (size_t) height * 4)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows are packed without padding: at width 123, pixel (2, 1) starts at byte (123 + 2)
            // x 4 = 500.
            const auto* p = bytes + ((size_t) y * (size_t) width + (size_t) x) * 4;
            out.setPixelColour (x, y, p[3] < 128 ? capBody : juce::Colour (p[0], p[1], p[2]));
        }
    return image;
}

const juce::Image& faderCapImage()
{
    return keptUntilShutdown (
        [] { return decodeFaderCap (MixerArtData::fader_cap_rgba, (size_t) MixerArtData::fader_cap_rgbaSize, capArtWidth, capArtHeight); });
}

float faderCapHeight() noexcept
{
    const auto& cap = faderCapImage();
    // Without the art the cap keeps the art's proportions.
    const float w = cap.isValid() ? (float) cap.getWidth() : (float) capArtWidth;
    const float h = cap.isValid() ? (float) cap.getHeight() : (float) capArtHeight;
    // With the 123 x 196 art this is 196 x 24 / 123, about 38.24 px.
    return h * capWidth / juce::jmax (w, 1.0f);
}

const juce::Image& faderCapShadow()
{
    return keptUntilShutdown ([] {
        const float h = faderCapHeight();
        juce::Image image (juce::Image::ARGB, (int) std::ceil (capWidth + 12.0f), (int) std::ceil (h + 12.0f), true);
        {
            // The inner block ends this Graphics before the blur reads the image.
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle ({ 6.0f, 6.0f, capWidth, h }, capCorner);
        }
        // A 9 x 9 kernel reaches 4 px from its centre, so the 6 px left clear on each side hold
        // the whole blur.
        juce::ImageConvolutionKernel kernel (9);
        kernel.createGaussianBlur (1.25f);
        kernel.applyToImage (image, image, image.getBounds());
        return image;
    });
}

void renderFaderArt (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> track, float fraction,
                     bool decibelFader)
{
    const float x = track.getX(), y = track.getY(), w = track.getWidth(), h = track.getHeight();
    const float cx = x + w / 2.0f;
    // NaN is caught first because jlimit would let it through.
    const float f = std::isnan (fraction) ? 0.0f : juce::jlimit (0.0f, 1.0f, fraction);

    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillRoundedRectangle ({ cx - 3.5f, y, 7.0f, h }, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.fillRect (juce::Rectangle<float> (cx + 3.5f, y, 1.0f, h));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (juce::Rectangle<float> (cx - 4.5f, y, 1.0f, h));

    const float unity = decibelFader ? 0.5f : gainToFaderFraction (1.0f);
    // Half a pixel up centres the 1 px tick on the unity position: y 0, h 100 and unity 0.8 give
    // 19.5.
    const float my = y + h - h * unity - 0.5f;
    g.setColour (skin.tickColour.withAlpha (0.62f));
    g.fillRect (juce::Rectangle<float> (cx - 18.0f, my, 11.0f, 1.0f));
    g.fillRect (juce::Rectangle<float> (cx + 7.0f, my, 11.0f, 1.0f));

    const float capH = faderCapHeight();
    // The point 51.83 % down the cap marks the value, so at either end of the travel about half
    // the cap lies outside the track.
    const juce::Rectangle<float> cap (cx - 12.0f, (y + h - h * f) - 0.5183f * capH, capWidth, capH);

    // The shadow falls 3.5 px along 132 degrees: (-cos 132, sin 132) x 3.5.
    g.setOpacity (0.48f);
    // Taking off 6 px undoes the shadow image's own border.
    g.drawImageTransformed (faderCapShadow(), juce::AffineTransform::translation (cap.getX() - 6.0f + 2.342f,
                                                                                  cap.getY() - 6.0f + 2.601f));
    // Without this the cap art would be drawn at 48 % too.
    g.setOpacity (1.0f);

    juce::Path rounded;
    rounded.addRoundedRectangle (cap, capCorner);
    const auto& art = faderCapImage();
    if (art.isValid())
    {
        // The clip must be gone before the outline is stroked, or its outer half would be cut
        // away.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (rounded);
        g.drawImage (art, cap, juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.setColour (capBody);
        g.fillPath (rounded);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (rounded, juce::PathStrokeType (1.0f));
}
} // namespace brovane
