/*
 * Streams an image to disk as PNG through libpng, one converted row at a time. The file is opened
 * first, then the two libpng structs are created, and an early return releases whatever exists by
 * then. Success is reported only after the final close.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace artgen
{
bool writePng (const juce::Image& image, const juce::File& file, int compressionLevel)
{
    const auto w = image.getWidth(), h = image.getHeight();
    if (w <= 0 || h <= 0)
        return false;

    std::FILE* fp = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (fp == nullptr)
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (fp);
        return false;
    }

    const bool alpha = image.hasAlphaChannel();
    std::vector<png_byte> row ((size_t) w * 4u);
    bool ok = false;

    // libpng reports a fatal error by jumping back here with a nonzero value, which skips the
    // block and leaves ok false.
    if (setjmp (png_jmpbuf (png)) == 0)
    {
        png_init_io (png, fp);
        png_set_compression_level (png, compressionLevel);
        png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8,
                      alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info (png, info);

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
        {
            auto* out = row.data();
            for (int x = 0; x < w; ++x)
            {
                const auto c = data.getPixelColour (x, y); // unpremultiplied
                *out++ = c.getRed();
                *out++ = c.getGreen();
                *out++ = c.getBlue();
                if (alpha)
                    *out++ = c.getAlpha();
            }
            png_write_row (png, row.data());
        }

        png_write_end (png, info);
        ok = true;
    }

    png_destroy_write_struct (&png, &info);
    // The close comes first in the expression so that it runs even after a failed write; it also
    // flushes buffered data, so its failure makes the whole result false.
    ok = (std::fclose (fp) == 0) && ok;
    return ok;
}
} // namespace artgen
