/*
 * Prepares the two images of the plate. loadMixerBackground decodes the embedded picture, makes
 * its pixels its own and passes them to evenOutRows, which measures all rows before it rewrites
 * them; the result is then kept. makeMixerTexture stands apart and draws random streaks from a
 * fixed seed, so equal sizes give equal images.
 */
#include "controls/MixerBackground.h"

#include "skin/KeptUntilShutdown.h"

#include <MixerArtData.h>

#include <cmath>
#include <vector>

namespace brovane
{
void evenOutRows (juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (w <= 0 || h <= 0)
        return;

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    std::vector<double> rowMean ((size_t) h);
    // Counts the pixels sampled at every fourth column: a width of 10 reads columns 0, 4 and 8, so
    // 3.
    const double samples = juce::jmax (1, (w + 3) / 4);
    for (int y = 0; y < h; ++y)
    {
        double sum = 0.0;
        for (int x = 0; x < w; x += 4)
        {
            const auto c = data.getPixelColour (x, y);
            sum += 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
        }
        rowMean[(size_t) y] = sum / samples;
    }

    // A height of 400 takes rows 20 to 99 as reference. Under 4 rows this span is empty and all
    // rows serve.
    const int from = h / 20, to = h / 4;
    double reference = 0.0;
    if (to > from)
    {
        for (int y = from; y < to; ++y)
            reference += rowMean[(size_t) y];
        reference /= (double) (to - from);
    }
    else
    {
        for (auto m : rowMean)
            reference += m;
        reference /= (double) h;
    }

    for (int y = 0; y < h; ++y)
    {
        double window = 0.0;
        int count = 0;
        // The window shrinks at the edges: row 0 averages 13 rows, not 25.
        for (int r = juce::jmax (0, y - 12); r <= juce::jmin (h - 1, y + 12); ++r, ++count)
            window += rowMean[(size_t) r];
        window /= (double) count;

        // A reference of 120 over a window of 80 gives 1.5, then 1.65. The floor of 1 keeps black
        // rows from dividing by zero.
        const double gain = juce::jlimit (0.85, 1.9, reference / juce::jmax (window, 1.0)) * 1.1;
        // The cap comes before the narrowing cast, which would wrap values above 255.
        const auto scaled = [gain] (juce::uint8 v) { return (juce::uint8) juce::jmin (255L, std::lround (v * gain)); };

        for (int x = 0; x < w; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            data.setPixelColour (x, y, juce::Colour (scaled (c.getRed()), scaled (c.getGreen()), scaled (c.getBlue()), c.getAlpha()));
        }
    }
}

const juce::Image& loadMixerBackground()
{
    return keptUntilShutdown ([] {
        auto image = juce::ImageFileFormat::loadFrom (MixerArtData::mixer_background_jpg, (size_t) MixerArtData::mixer_background_jpgSize);
        if (image.isValid())
        {
            image = image.convertedToFormat (juce::Image::RGB);
            // The conversion can return the same shared pixels, which must not be changed in
            // place.
            image.duplicateIfShared();
            evenOutRows (image);
        }
        return image;
    });
}

juce::Image makeMixerTexture (int width, int height)
{
    const int w = juce::jmax (1, width), h = juce::jmax (1, height);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    juce::Random random (0x5eed1234);

    for (int y = 0; y < h; ++y)
    {
        // About 65 percent of the rows stay empty.
        if (random.nextFloat() > 0.35f)
            continue;

        const float a = random.nextFloat();
        int x = random.nextInt (120);
        while (x < w)
        {
            const int length = random.nextInt (400) + 120;
            const float alpha = (random.nextFloat() * 0.5f + 0.5f) * a * 0.035f;
            const auto colour = random.nextFloat() < 0.7f ? juce::Colours::white : juce::Colours::black;
            g.setColour (colour.withAlpha (alpha));
            g.fillRect (x, y, length, 1);
            x += random.nextInt (200) + 60 + length;
        }
    }
    return image;
}
} // namespace brovane
