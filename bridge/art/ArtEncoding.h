#pragma once

// How the controller's pictures travel: PNG or JPEG file bytes as standard Base64 text, and
// colours as six upper-case hexadecimal digits. The system's JPEG writer fails on images
// taller than 65,500 rows, so a picture that tall is always written as PNG; the choice is made
// once, before anything is rendered, and the reply's "format" says which it is.

#include <juce_graphics/juce_graphics.h>

namespace brovane::art
{
// Tallest image the JPEG writer takes.
constexpr int jpegMaxRows = 65500;

// True when a picture of that many rows is written as PNG: when it keeps its alpha channel or
// is too tall for the JPEG writer.
bool encodesAsPng (bool alpha, int rows) noexcept;

// "png" or "jpeg", as encodesAsPng decides.
juce::String formatName (bool alpha, int rows);

// The complete bytes of a PNG file of the image.
juce::MemoryBlock writePng (const juce::Image& image);

// The complete bytes of a JPEG file at quality 0.9; an image taller than jpegMaxRows is
// written as PNG instead (callers decide by encodesAsPng first).
juce::MemoryBlock writeJpeg (const juce::Image& image);

// Standard Base64 text of the bytes (no line breaks).
juce::String toBase64 (const juce::MemoryBlock& bytes);

// Base64 of the image's PNG file.
juce::String imageToBase64Png (const juce::Image& image);

// Base64 of the image's JPEG file at quality 0.9.
juce::String imageToBase64Jpeg (const juce::Image& image);

// RRGGBB in upper case, alpha dropped, no "#".
juce::String colourHex (juce::Colour colour);
} // namespace brovane::art
