#pragma once

// PNG output with a chosen zlib level: the framework's writer always uses the library default,
// which makes the tall filmstrips slow to write at build time.

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
// Writes an ARGB (or RGB) image as 8-bit RGBA (or RGB) PNG; false on any failure.
bool writePng (const juce::Image& image, const juce::File& file, int compressionLevel);
} // namespace artgen
