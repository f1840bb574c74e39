/*
 * Renders seldom-changing drawing into images at physical pixel density, blits back the pieces a
 * repaint needs, and tells a meter when a repaint can be skipped. A layer must be drawn, and its
 * visible parts found, with the same scale it was rendered with, since no scale is stored in the
 * image. The parts-based drawLayer sets a clip for each part and leaves the blit to the other
 * overload, which reads that clip. ShowingOnScreen alone keeps state between calls; the rest works
 * from its arguments.
 */
#include "controls/PaintCaching.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brovane
{
float pixelScaleOf (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The finite test has to come first: comparisons with NaN are false, so jlimit would hand it
    // on.
    return std::isfinite (s) ? juce::jlimit (0.5f, 4.0f, s) : 1.0f;
}

juce::Image renderLayer (int w, int h, float scale, const std::function<void (juce::Graphics&)>& draw, bool opaque)
{
    const int iw = juce::jmax (1, juce::roundToInt ((float) w * scale));
    const int ih = juce::jmax (1, juce::roundToInt ((float) h * scale));
    // At scale 1.5 a width of 100 maps onto 150 whole pixels, but 101 gives 151.5, whose last
    // column is only partly covered and needs an alpha channel.
    const bool whole = std::abs ((float) w * scale - (float) iw) < 0.001f && std::abs ((float) h * scale - (float) ih) < 0.001f;
    juce::Image layer (opaque && whole ? juce::Image::RGB : juce::Image::ARGB, iw, ih, true);
    juce::Graphics g (layer);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return layer;
}

void drawLayer (juce::Graphics& g, const juce::Image& layer, float scale, juce::Point<int> origin)
{
    // Only the piece under the clip: the framework works through the whole of an image it is
    // given, clip or not. Where the layer is resampled (a scale that is not a whole number) the
    // piece is a little wider, so that its edge pixels read the same neighbours.
    const bool resampled = std::abs (scale - std::round (scale)) > 0.001f;
    // The clip goes from logical to layer pixels: with no origin, columns 10 to 20 at scale 1.5
    // become 15 to 30, then 13 to 32 with the margin for resampling.
    const auto piece = ((g.getClipBounds() - origin).toFloat() * scale)
                           .getSmallestIntegerContainer()
                           .expanded (resampled ? 2 : 0)
                           .getIntersection (layer.getBounds());
    if (piece.isEmpty())
        return;
    const auto at = origin.toFloat() * scale + piece.getPosition().toFloat();
    // The offset is in physical pixels, so it is applied before the scaling: a piece at 15 lands
    // at 15 / 1.5 = 10.
    g.drawImageTransformed (layer.getClippedImage (piece), juce::AffineTransform::translation (at.x, at.y).scaled (1.0f / scale));
}

juce::RectangleList<int> visibleParts (const juce::Image& layer, float scale)
{
    juce::RectangleList<int> parts;
    if (! layer.isValid())
        return parts;

    constexpr int band = 16; // rows, in physical pixels
    const juce::Image::BitmapData data (layer, juce::Image::BitmapData::readOnly);
    const int w = layer.getWidth(), h = layer.getHeight();
    std::vector<bool> used ((size_t) w);
    for (int top = 0; top < h; top += band)
    {
        const int bottom = juce::jmin (h, top + band);
        std::fill (used.begin(), used.end(), false);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < w; ++x)
                if (data.getPixelColour (x, y).getAlpha() != 0)
                    used[(size_t) x] = true;

        for (int x = 0; x < w;)
        {
            if (! used[(size_t) x])
            {
                ++x;
                continue;
            }
            // The span ends after its last used column once 16 empty ones follow; a gap of 15 or
            // fewer is bridged.
            int end = x + 1, gap = 0;
            for (int k = end; k < w && gap < band; ++k)
            {
                if (used[(size_t) k])
                {
                    end = k + 1;
                    gap = 0;
                }
                else
                    ++gap;
            }
            const auto physical = juce::Rectangle<int> (x, top, end - x, bottom - top).toFloat();
            // Rounding outwards loses no visible pixel. At scale 1.5 two adjoining bands become
            // rows 0 to 11 and 10 to 22; add() drops the overlap, so translucent pixels are not
            // blended twice.
            parts.add ((physical / scale).getSmallestIntegerContainer());
            x = end;
        }
    }
    parts.consolidate();
    return parts;
}

void drawLayer (juce::Graphics& g, const juce::Image& layer, float scale, const juce::RectangleList<int>& parts)
{
    const auto clip = g.getClipBounds();
    for (const auto& part : parts)
        if (part.intersects (clip))
        {
            // Clip regions can only shrink, so each part needs the original clip restored before
            // it.
            juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (part))
                drawLayer (g, layer, scale);
        }
}

bool ShowingOnScreen::operator() (const juce::Component& c)
{
    const juce::Component* top = &c;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (! p->isVisible())
            return false;
        top = p;
    }

    auto* windowPeer = top->getPeer();
    if (windowPeer == nullptr)
        return false;
    const auto now = juce::Time::getMillisecondCounter();
    // The unsigned difference stays right when the millisecond counter wraps. A different window
    // is asked about at once; peer is only compared, not dereferenced.
    if (windowPeer != peer || now - askedAt >= interval)
    {
        peer = windowPeer;
        askedAt = now;
        minimised = windowPeer->isMinimised();
    }
    return ! minimised;
}

namespace
{
juce::Rectangle<int> opaquePartOf (const juce::Component& c)
{
    // A component with alpha below 1 lets what is beneath show through, whatever it says about
    // being opaque.
    if (! c.isVisible() || c.getAlpha() < 1.0f)
        return {};
    if (c.isOpaque())
        return c.getLocalBounds();
    if (auto* part = dynamic_cast<const PartlyOpaque*> (&c))
        return part->opaqueArea();
    return {};
}
} // namespace

bool isHiddenFromAbove (const juce::Component& c, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return false;

    // Up the hierarchy the area is carried as its bounding box in each ancestor's coordinates,
    // which only ever grows: a cover found for it covers the area itself.
    const juce::Component* child = &c;
    auto r = area;
    for (auto* parent = c.getParentComponent(); parent != nullptr; child = parent, parent = parent->getParentComponent())
    {
        r = parent->getLocalArea (child, r);
        // Children with a higher index are drawn later, hence on top. One cover must contain the
        // whole area: two that each hide half give false, which costs only a needless repaint.
        for (int i = parent->getIndexOfChildComponent (child) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* above = parent->getChildComponent (i);
            const auto cover = opaquePartOf (*above);
            if (! cover.isEmpty() && cover.contains (above->getLocalArea (parent, r)))
                return true;
        }
    }
    return false;
}
} // namespace brovane
