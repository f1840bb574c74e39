#pragma once

// The logo is an SVG of plain paths; both the editor and the art generator (which renders the
// fallback bitmap from it) parse it the same way.

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane::plates
{
// The drawable of SVG text; null when the text is not an SVG document.
inline std::unique_ptr<juce::Drawable> parseLogoSvg (const juce::String& svgText)
{
    const auto xml = juce::XmlDocument::parse (svgText);
    if (xml == nullptr || ! xml->hasTagName ("svg"))
        return {};
    return juce::Drawable::createFromSVG (*xml);
}
} // namespace brovane::plates
