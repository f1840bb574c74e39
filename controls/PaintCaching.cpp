#include "controls/PaintCaching.h"

#include <cmath>

namespace brovane
{
float pixelScaleOf (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (s) ? juce::jlimit (0.5f, 4.0f, s) : 1.0f;
}

juce::Image renderLayer (int w, int h, float scale, const std::function<void (juce::Graphics&)>& draw)
{
    const int iw = juce::jmax (1, juce::roundToInt ((float) w * scale));
    const int ih = juce::jmax (1, juce::roundToInt ((float) h * scale));
    juce::Image layer (juce::Image::ARGB, iw, ih, true);
    juce::Graphics g (layer);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return layer;
}

void drawLayer (juce::Graphics& g, const juce::Image& layer, float scale)
{
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));
}

namespace
{
juce::Rectangle<int> opaquePartOf (const juce::Component& c)
{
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
