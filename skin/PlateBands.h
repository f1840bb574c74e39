#pragma once

// Where each faceplate's pixels land on the 1120 x 782 design grid. A plate image is drawn at
// about two pixels per grid unit but not in the grid's proportions: each style maps bands of
// the grid (in units) onto bands of its image (in pixels). The painter resamples through these
// maps, and the art generator draws the plates through the same maps, so both always agree.

#include "skin/ImageResampling.h"

#include <vector>

namespace brovane::plates
{
// Size of every plate image, in pixels.
inline constexpr int plateImageWidth = 2240;
inline constexpr int plateImageHeight = 1504;

// Number of plate styles (one per circuit skin).
inline constexpr int plateStyleCount = 9;

// Horizontal bands of a style for a plate image w pixels wide.
inline std::vector<brovane::AxisSegment> horizontalBands (int style, int w)
{
    if (style == 1)
        return { { 0.0f, 80.0f, 72.0f, 232.0f }, { 80.0f, 1040.0f, 336.0f, 2008.0f }, { 1040.0f, 1120.0f, 2008.0f, (float) (w - 72) } };
    return { { 0.0f, 1120.0f, 0.0f, (float) w } };
}

// Vertical bands of a style for a plate image h pixels high.
inline std::vector<brovane::AxisSegment> verticalBands (int style, int h)
{
    if (style == 1)
        return { { 0.0f, 400.0f, 90.0f, 890.0f }, { 400.0f, 734.0f, 890.0f, 1304.0f }, { 734.0f, 782.0f, 1304.0f, 1400.0f } };
    if (style == 8)
        return { { 0.0f, 400.0f, 56.0f, 856.0f }, { 400.0f, 720.0f, 856.0f, 1304.0f }, { 720.0f, 782.0f, 1304.0f, 1428.0f } };
    return { { 0.0f, 400.0f, 0.0f, 800.0f }, { 400.0f, 682.0f, 800.0f, 1304.0f }, { 682.0f, 782.0f, 1304.0f, (float) h } };
}

// On the EXPAND page the knob row lies where the normal page has its lower row of knobs, the
// INPUT and OUTPUT GAIN boxes, the circuit keys' frame and (on some plates) a dark bottom band.
// The grid from expandCoverTop down is drawn instead from the plate's plain band between its
// two rows of knobs (grid rows plainBandTop to plainBandBottom, clear of both separator
// lines), stretched to fit, so none of that shows behind the row.
inline constexpr int expandCoverTop = 585; // the bottom of the enlarged history
inline constexpr int plainBandTop = 362, plainBandBottom = 525;

// Seed of the resampler's dither for a style.
inline constexpr int plateDitherSeed (int style) noexcept
{
    return style * 101 + 124721790;
}
} // namespace brovane::plates
