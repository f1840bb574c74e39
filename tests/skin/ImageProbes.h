/*
    Helpers of the drawing-kit tests: render a painter into an image and compare or probe it.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kittest
{
// Renders paint() into a w x h ARGB image filled with background first.
inline juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

// True when every pixel of both images is identical.
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Number of pixels that differ from colour c.
inline int countDiffering (const juce::Image& image, juce::Colour c, juce::Rectangle<int> region = {})
{
    if (region.isEmpty())
        region = image.getBounds();
    int n = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y) != c)
                ++n;
    return n;
}

// Bounding box of the pixels that differ from colour c (empty when none do).
inline juce::Rectangle<int> changedBounds (const juce::Image& image, juce::Colour c)
{
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != c)
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }
    if (x1 < 0)
        return {};
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

inline float brightness (juce::Colour c)
{
    return (float) c.getRed() + (float) c.getGreen() + (float) c.getBlue();
}
} // namespace kittest
