#pragma once

// The embedded knob art: one record per image with its resource file name, its pixel size and
// its frame count (1 for single images). The art generator draws exactly these, the cache
// decodes them, and the build test checks them.

#include <array>
#include <cstddef>

namespace brovane
{
enum class KnobArtImage
{
    filmstrip1,
    filmstrip2,
    filmstrip5,
    filmstrip7,
    filmstrip9,
    filmstrip11,
    filmstrip12,
    filmstrip16,
    filmstrip17,
    dialBack,
    dialCap,
    steppedDialCap,
    dialTop,
    backdrop,
};

struct KnobArtRecord
{
    KnobArtImage image;
    const char* fileName; // resource name in the build's art folder
    int kind;             // the knob kind that draws it (6 for the backdrop)
    int width;
    int height;
    int frames;
};

inline constexpr std::array<KnobArtRecord, 14> knobArtRecords { {
    { KnobArtImage::filmstrip1, "knob_strip_1.png", 1, 256, 23296, 91 },
    { KnobArtImage::filmstrip2, "knob_strip_2.png", 2, 256, 23296, 91 },
    { KnobArtImage::filmstrip5, "knob_strip_5.png", 5, 256, 23296, 91 },
    { KnobArtImage::filmstrip7, "knob_strip_7.png", 7, 256, 23296, 91 },
    { KnobArtImage::filmstrip9, "knob_strip_9.png", 9, 256, 23296, 91 },
    { KnobArtImage::filmstrip11, "knob_strip_11.png", 11, 256, 23296, 91 },
    { KnobArtImage::filmstrip12, "knob_strip_12.png", 12, 256, 23296, 91 },
    { KnobArtImage::filmstrip16, "knob_strip_16.png", 16, 256, 23296, 91 },
    { KnobArtImage::filmstrip17, "knob_strip_17.png", 17, 352, 10912, 31 },
    { KnobArtImage::dialBack, "knob_dial_back.png", 14, 800, 800, 1 },
    { KnobArtImage::dialCap, "knob_dial_cap.png", 14, 800, 800, 1 },
    { KnobArtImage::steppedDialCap, "knob_dial_stepped_cap.png", 15, 800, 800, 1 },
    { KnobArtImage::dialTop, "knob_dial_top.png", 14, 800, 800, 1 },
    { KnobArtImage::backdrop, "knob_backdrop.png", 6, 700, 700, 1 },
} };

constexpr const KnobArtRecord& knobArtRecord (KnobArtImage image) noexcept
{
    return knobArtRecords[(std::size_t) image];
}
} // namespace brovane
