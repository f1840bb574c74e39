/*
 * Turns images into PNG or JPEG bytes in memory, and those into Base64 text. One rule on alpha and
 * height picks the format, and the reported name comes from the same rule, so both agree when
 * given the same values.
 */
#include "ArtEncoding.h"

namespace brovane::art
{
bool encodesAsPng (bool alpha, int rows) noexcept
{
    return alpha || rows > jpegMaxRows;
}

juce::String formatName (bool alpha, int rows)
{
    return encodesAsPng (alpha, rows) ? "png" : "jpeg";
}

juce::MemoryBlock writePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::MemoryBlock writeJpeg (const juce::Image& image)
{
    // An image of 65,501 rows comes back as PNG bytes even though JPEG was asked for.
    if (image.getHeight() > jpegMaxRows)
        return writePng (image);

    juce::MemoryOutputStream stream;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    jpeg.writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::String toBase64 (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

juce::String imageToBase64Png (const juce::Image& image)
{
    return toBase64 (writePng (image));
}

juce::String imageToBase64Jpeg (const juce::Image& image)
{
    return toBase64 (writeJpeg (image));
}

juce::String colourHex (juce::Colour colour)
{
    // The false leaves alpha out, so opaque red gives FF0000.
    return colour.toDisplayString (false).toUpperCase();
}
} // namespace brovane::art
