#pragma once

// The logo's fallback bitmap: the project's SVG logo (resources/logo) rendered at 371 x 334
// pixels, for a host where the SVG cannot be parsed.

#include <juce_gui_basics/juce_gui_basics.h>

namespace artgen
{
inline constexpr int logoPngWidth = 371;
inline constexpr int logoPngHeight = 334;

// The logo SVG file rendered over its whole view box into a transparent ARGB image
// (an invalid image when the file cannot be read or parsed).
juce::Image paintLogoPng (const juce::File& svgFile);
} // namespace artgen
