#include "MixerArtPainter.h"

#include "ArtRegistry.h"

#include <cmath>

namespace artgen
{
namespace
{
juce::uint8 toByte (float v) noexcept
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v));
}

// Smooth noise along a row: random knots every `step` pixels, cosine-interpolated.
std::vector<float> rowNoise (juce::Random& random, int width, int step)
{
    std::vector<float> knots ((size_t) (width / step + 2));
    for (auto& k : knots)
        k = random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> row ((size_t) width);
    for (int x = 0; x < width; ++x)
    {
        const int i = x / step;
        const float t = (float) (x % step) / (float) step;
        const float w = 0.5f - 0.5f * std::cos (t * juce::MathConstants<float>::pi);
        row[(size_t) x] = knots[(size_t) i] * (1.0f - w) + knots[(size_t) i + 1] * w;
    }
    return row;
}
} // namespace

juce::Image paintMixerBackground()
{
    // Brushed dark grey metal: long horizontal streaks of fine noise, a slight blue cast, lit
    // from above left so that the upper part is brighter and the lower corners fall off.
    constexpr int w = mixerBackgroundWidth, h = mixerBackgroundHeight;
    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Random random (0x6d1f0a37);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    const auto streaks = rowNoise (random, w, 180);
    float rowTone = 0.0f;
    for (int y = 0; y < h; ++y)
    {
        // Neighbouring rows share most of their tone, as brushed metal does.
        rowTone = 0.85f * rowTone + 0.15f * (random.nextFloat() * 2.0f - 1.0f);
        const auto fine = rowNoise (random, w, 23);
        const float fy = (float) y / (float) h;
        const int shift = random.nextInt (w);

        for (int x = 0; x < w; ++x)
        {
            const float fx = (float) x / (float) w;
            const float light = 1.18f - 0.42f * fy - 0.12f * std::abs (fx - 0.38f)
                                - 0.22f * std::pow (std::abs (fx - 0.5f) * 2.0f, 3.0f) * fy;
            const float grain = 3.0f * fine[(size_t) x] + 3.5f * streaks[(size_t) ((x + shift) % w)] + 4.0f * rowTone
                                + 0.6f * (random.nextFloat() - 0.5f);
            const float base = 50.0f * light + grain;
            data.setPixelColour (x, y, juce::Colour (toByte (base * 0.97f), toByte (base * 0.99f), toByte (base * 1.06f)));
        }
    }
    return image;
}

juce::Image paintFaderCap()
{
    // A dark moulded cap from above: a rounded body lit from the top, ridged grip bands above
    // and below a white index line that sits where the cap meets the track position.
    constexpr float w = (float) faderCapWidth, h = (float) faderCapHeight;
    juce::Image image (juce::Image::ARGB, faderCapWidth, faderCapHeight, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> body (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    constexpr float corner = 14.0f;
    juce::Path shape;
    shape.addRoundedRectangle (body, corner);

    juce::ColourGradient face = juce::ColourGradient::vertical (juce::Colour (0xff8c8e94), body.getY(), juce::Colour (0xff2e2f33), body.getBottom());
    face.addColour (0.18, juce::Colour (0xff6e7076));
    face.addColour (0.5, juce::Colour (0xff505257));
    face.addColour (0.82, juce::Colour (0xff3a3b40));
    g.setGradientFill (face);
    g.fillPath (shape);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);

    // Side bevels: light on the left, shade on the right.
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::white.withAlpha (0.22f), body.getX(),
                                                         juce::Colours::transparentWhite, body.getX() + 18.0f));
    g.fillRect (body.withWidth (18.0f));
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::transparentBlack, body.getRight() - 20.0f,
                                                         juce::Colours::black.withAlpha (0.35f), body.getRight()));
    g.fillRect (body.withTrimmedLeft (body.getWidth() - 20.0f));

    // Grip ridges: a dark groove under a light edge, in two bands.
    const float indexY = 0.5183f * h;
    const auto ridges = [&] (float from, float to) {
        for (float y = from; y < to; y += 7.0f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.42f));
            g.fillRect (juce::Rectangle<float> (10.0f, y, w - 20.0f, 2.0f));
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.fillRect (juce::Rectangle<float> (10.0f, y + 2.0f, w - 20.0f, 1.0f));
        }
    };
    ridges (18.0f, indexY - 14.0f);
    ridges (indexY + 14.0f, h - 18.0f);

    // The index line in a shallow channel.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (4.0f, indexY - 5.0f, w - 8.0f, 10.0f));
    g.setColour (juce::Colour (0xfff2f1ec));
    g.fillRect (juce::Rectangle<float> (6.0f, indexY - 2.5f, w - 12.0f, 5.0f));

    // Top highlight and rim.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.35f), body.getY(),
                                                       juce::Colours::transparentWhite, body.getY() + 14.0f));
    g.fillRect (body.withHeight (14.0f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shape, juce::PathStrokeType (2.0f));
    return image;
}

void appendMixerArt (std::vector<ArtItem>& list)
{
    list.push_back ({ "mixer", "mixer_background.jpg", mixerBackgroundWidth, mixerBackgroundHeight, false,
                      [] { return paintMixerBackground(); }, ArtFormat::jpeg });
    list.push_back ({ "mixer", "fader_cap.rgba", faderCapWidth, faderCapHeight, false,
                      [] { return paintFaderCap(); }, ArtFormat::rawRgba });
}
} // namespace artgen
