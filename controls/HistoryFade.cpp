#include "controls/HistoryFade.h"

#include "controls/PaintCaching.h"

#include <array>
#include <cmath>

namespace brovane
{
namespace
{
constexpr int strips = 95; // 2 px wide, each one pixel right of the last
constexpr int cover = 13;  // px at full opacity at the right
constexpr int fadeWidth = strips + 1;

float stripOpacity (int i) noexcept
{
    return std::pow ((float) (i + 1) / (float) strips, 4.0f);
}

// The factors the framework scales an image's pixels by when it draws the image at strip i's
// opacity a (the context's colour alpha, 0..255): a + 1 at the first pixel of each run of the
// clip, (255 (a + 1)) / 256 at the rest of the run, where 254 and more mean "copy" (256).
juce::uint32 firstPixelFactor (int i) noexcept
{
    return (juce::uint32) juce::Colours::black.withAlpha (stripOpacity (i)).getAlpha() + 1;
}

juce::uint32 runFactor (int i) noexcept
{
    const auto f = (255 * firstPixelFactor (i)) >> 8;
    return f < 0xfe ? f : 256;
}

juce::uint8 scaled (juce::uint32 factor, juce::uint32 component) noexcept
{
    return (juce::uint8) ((factor * component) >> 8);
}

// The device pixels per panel pixel when they are 1, 2 or 4 (exact in floating point, so the
// framework's blits land on whole device pixels), else 0.
int wholeScaleOf (float scale) noexcept
{
    for (const int k : { 1, 2, 4 })
        if (std::abs (scale - (float) k) < 0.001f)
            return k;
    return 0;
}
} // namespace

void HistoryFade::prepare (const juce::Image& background, float scale, Area area)
{
    firstBlends = {};
    secondBlends = {};
    preparedArea = area;
    preparedScale = scale;

    const int k = wholeScaleOf (scale);
    const int x0 = area.right - strips;
    const juce::Rectangle<int> device (x0 * k, area.top * k, fadeWidth * k, area.height * k);
    if (k == 0 || device.isEmpty() || ! background.isValid() || ! background.getBounds().contains (device)
        || (background.getFormat() != juce::Image::RGB && background.getFormat() != juce::Image::ARGB))
        return;

    juce::Image first (juce::Image::ARGB, device.getWidth(), device.getHeight(), true, juce::SoftwareImageType());
    juce::Image second (juce::Image::ARGB, device.getWidth(), device.getHeight(), true, juce::SoftwareImageType());
    const juce::Image::BitmapData src (background, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData firstData (first, juce::Image::BitmapData::writeOnly);
    juce::Image::BitmapData secondData (second, juce::Image::BitmapData::writeOnly);

    // Components as the framework's blend reads them: an RGB pixel has alpha 255.
    const auto componentsAt = [&src] (int x, int y) {
        const auto* p = src.getPixelPointer (x, y);
        if (src.pixelFormat == juce::Image::RGB)
        {
            const auto& rgb = *reinterpret_cast<const juce::PixelRGB*> (p);
            return std::array<juce::uint32, 4> { 255u, rgb.getRed(), rgb.getGreen(), rgb.getBlue() };
        }
        const auto& argb = *reinterpret_cast<const juce::PixelARGB*> (p);
        return std::array<juce::uint32, 4> { argb.getAlpha(), argb.getRed(), argb.getGreen(), argb.getBlue() };
    };
    const auto put = [] (juce::Image::BitmapData& d, int x, int y, juce::uint32 factor, const std::array<juce::uint32, 4>& c) {
        reinterpret_cast<juce::PixelARGB*> (d.getPixelPointer (x, y))
            ->setARGB (scaled (factor, c[0]), scaled (factor, c[1]), scaled (factor, c[2]), scaled (factor, c[3]));
    };

    for (int column = 0; column < device.getWidth(); ++column)
    {
        // Strip i covers the panel's columns x0 + i and x0 + i + 1, and the framework blits each
        // as one run per row: a column's first strip is the one that began a pixel further left
        // (the column lies inside its run), its second the one that begins there (the column is
        // that run's first device column or lies inside it).
        const int logical = column / k;
        const int left = logical - 1, here = logical;
        const bool runStart = column % k == 0;
        for (int row = 0; row < device.getHeight(); ++row)
        {
            const auto c = componentsAt (device.getX() + column, device.getY() + row);
            if (left >= 0 && left < strips)
                put (firstData, column, row, runFactor (left), c);
            if (here < strips)
                put (secondData, column, row, runStart ? firstPixelFactor (here) : runFactor (here), c);
        }
    }

    firstBlends = first;
    secondBlends = second;
}

void HistoryFade::draw (juce::Graphics& g, const juce::Image& background, float scale, Area area) const
{
    const int k = wholeScaleOf (scale);
    if (! hasLayers() || ! (area == preparedArea) || k == 0 || std::abs (scale - preparedScale) > 0.001f)
    {
        drawStrips (g, background, scale, area);
        return;
    }

    {
        const juce::Point<int> origin (area.right - strips, area.top);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (origin.x, origin.y, fadeWidth, area.height);
        g.setOpacity (1.0f);
        drawLayer (g, firstBlends, (float) k, origin);
        drawLayer (g, secondBlends, (float) k, origin);
    }
    drawCover (g, background, scale, area);
}

void HistoryFade::drawStrips (juce::Graphics& g, const juce::Image& background, float scale, Area area)
{
    for (int i = 0; i < strips; ++i)
    {
        juce::Graphics::ScopedSaveState strip (g);
        g.reduceClipRegion (area.right - strips + i, area.top, 2, area.height);
        g.setOpacity (stripOpacity (i));
        drawLayer (g, background, scale);
    }
    drawCover (g, background, scale, area);
}

void HistoryFade::drawCover (juce::Graphics& g, const juce::Image& background, float scale, Area area)
{
    // At full opacity whatever colour the context was left with: an image takes its alpha.
    juce::Graphics::ScopedSaveState strip (g);
    g.reduceClipRegion (area.right, area.top, cover, area.height);
    g.setOpacity (1.0f);
    drawLayer (g, background, scale);
}
} // namespace brovane
