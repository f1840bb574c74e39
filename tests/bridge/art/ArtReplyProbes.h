/*
    Helpers of the art tests: requests from JSON text, and reply fields decoded back from their
    Base64 into file bytes and images.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace arttest
{
inline juce::var request (const juce::String& json)
{
    return juce::JSON::parse (json);
}

inline juce::MemoryBlock decodeBytes (const juce::var& reply, const juce::Identifier& key)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertFromBase64 (out, reply.getProperty (key, {}).toString());
    return out.getMemoryBlock();
}

inline bool isPng (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() > 8 && static_cast<const unsigned char*> (bytes.getData())[0] == 0x89
           && static_cast<const char*> (bytes.getData())[1] == 'P';
}

inline bool isJpeg (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() > 2 && static_cast<const unsigned char*> (bytes.getData())[0] == 0xff
           && static_cast<const unsigned char*> (bytes.getData())[1] == 0xd8;
}

inline juce::Image decodeImage (const juce::var& reply, const juce::Identifier& key)
{
    const auto bytes = decodeBytes (reply, key);
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

inline juce::StringArray keysOf (const juce::var& reply)
{
    juce::StringArray keys;
    if (auto* object = reply.getDynamicObject())
        for (const auto& p : object->getProperties())
            keys.add (p.name.toString());
    return keys;
}

// Counts pixels by alpha: fully transparent, partly and fully opaque.
struct AlphaCounts
{
    int clear = 0, partial = 0, opaque = 0;
};
inline AlphaCounts countAlpha (const juce::Image& image)
{
    AlphaCounts c;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = data.getPixelColour (x, y).getAlpha();
            (a == 0 ? c.clear : a == 255 ? c.opaque
                                         : c.partial)++;
        }
    return c;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}
// Number of pixels in the region that differ from colour c.
inline int countDiffering (const juce::Image& image, juce::Rectangle<int> region, juce::Colour c)
{
    int n = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != c.getARGB())
                ++n;
    return n;
}

// Largest difference of any channel between two images of one size (256 when the sizes differ).
inline int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

// Frame I of a strip of frames FRAMEHEIGHT tall, as an image of its own.
inline juce::Image frameOf (const juce::Image& strip, int frameHeight, int i)
{
    return strip.getClippedImage ({ 0, i * frameHeight, strip.getWidth(), frameHeight }).createCopy();
}
} // namespace arttest
