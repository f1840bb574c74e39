#include "LogoArtPainter.h"

#include "skin/LogoSvg.h"

namespace artgen
{
juce::Image paintLogoPng (const juce::File& svgFile)
{
    const auto logo = brovane::plates::parseLogoSvg (svgFile.loadFileAsString());
    if (logo == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, logoPngWidth, logoPngHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The parsed drawable maps the view box (290.03 x 261.33) onto its own bounds.
    logo->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}
} // namespace artgen
