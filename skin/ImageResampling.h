#pragma once

// Area-averaging resampler for faceplate photographs. Each output pixel maps through a
// piecewise-linear axis map per direction onto a source interval; the covered source pixels
// are averaged with exact coverage weights in two separable passes, and a small triangular
// dither is added before quantising to 8 bits, so scaled plates show neither shimmer nor moire.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brovane
{
// Maps the design interval [designStart, designEnd] linearly onto source pixels
// [sourceStart, sourceEnd].
struct AxisSegment
{
    float designStart = 0.0f, designEnd = 0.0f, sourceStart = 0.0f, sourceEnd = 0.0f;
};

// Coverage of one output pixel: weights for source pixels first, first + 1, ..., summing to 1.
struct AxisWeights
{
    int first = 0;
    std::vector<float> weights;
};

// Largest output side, pixels; larger requests give the cleared 1 x 1 image.
inline constexpr int maxResampleSide = 16384;

// Design width of every plate, in design units.
inline constexpr int resampleDesignWidth = 1120;

// Weights of the source interval [start, end) (source pixels) over a source of n pixels;
// intervals narrower than one pixel widen to one pixel around their centre.
AxisWeights computeAxisWeights (float start, float end, int sourceSize);

// Source coordinate of the design coordinate u through an ordered segment list (0 for none).
float mapAxis (float u, const std::vector<AxisSegment>& segments);

// Opaque ARGB image of round(1120 x scale) by round(designHeight x scale) pixels (each at
// least 1) averaged from the source through the segment maps; a null source gives a cleared
// image of that size, and a scale that is not a positive finite number (or that asks for a side
// above maxResampleSide) a cleared 1 x 1 image.
juce::Image resampleImageArea (const juce::Image& source, int designHeight, float scale,
                               const std::vector<AxisSegment>& horizontal,
                               const std::vector<AxisSegment>& vertical, int seed);

// The triangular dither in -1 .. +1 added to output pixel (i, j) for a seed.
float resampleDitherNoise (int seed, int i, int j) noexcept;
} // namespace brovane
