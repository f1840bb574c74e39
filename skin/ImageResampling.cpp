/*
 * Scales a plate photograph by computing, for each output column and row, which source pixels it
 * covers and how much. mapAxis turns the pixel's edges into source coordinates and
 * computeAxisWeights turns that interval into weights. resampleImageArea applies the column
 * weights first, into a float buffer, then the row weights, and adds noise just before rounding.
 * No state outlives a call, and the noise depends only on seed and position, so equal input gives
 * equal pixels.
 */
#include "skin/ImageResampling.h"

#include <cmath>
#include <cstdint>

namespace brovane
{
namespace
{
std::uint32_t hash24 (std::uint32_t v) noexcept
{
    const std::uint32_t t = ((v >> 13) ^ v) * 0x4bf19f61u;
    return ((t >> 16) ^ t) & 0xffffffu;
}

std::vector<AxisWeights> weightsAlong (int outputSize, float scale, const std::vector<AxisSegment>& segments, int sourceSize)
{
    std::vector<AxisWeights> result;
    result.reserve ((size_t) outputSize);
    for (int i = 0; i < outputSize; ++i)
    {
        const auto a = mapAxis ((float) i / scale, segments);
        // Output pixel i covers the design interval from i / scale to (i + 1) / scale: at scale 2,
        // pixel 3 covers 1.5 to 2. The max turns a backward step of the map into an empty
        // interval, which computeAxisWeights then widens.
        const auto b = std::max (mapAxis ((float) (i + 1) / scale, segments), a);
        result.push_back (computeAxisWeights (a, b, sourceSize));
    }
    return result;
}

// Clamping comes before the cast, so bright pixels pushed up by the noise stop at 255 instead of
// wrapping.
juce::uint8 quantise (float v) noexcept
{
    // Ties to even, like the default floating-point rounding mode.
    const auto r = std::nearbyint (v);
    return (juce::uint8) juce::jlimit (0.0f, 255.0f, r);
}
} // namespace

AxisWeights computeAxisWeights (float a, float b, int n)
{
    if (b - a < 1.0f)
    {
        const auto c = (a + b) * 0.5f;
        a = c - 0.5f;
        b = c + 0.5f;
    }

    const auto top = std::max (0, n - 1);
    AxisWeights w;
    w.first = juce::jlimit (0, top, (int) std::floor (a));
    // Subtracting one leaves out a pixel that only begins where the interval ends: b = 4 stops at
    // pixel 3.
    const auto last = juce::jlimit (0, top, (int) std::ceil (b) - 1);

    float total = 0.0f;
    for (int j = w.first; j <= last; ++j)
    {
        const auto weight = std::max (0.0f, std::min ((float) (j + 1), b) - std::max ((float) j, a));
        w.weights.push_back (weight);
        total += weight;
    }

    if (total > 0.0f)
    {
        for (auto& x : w.weights)
            x /= total;
    }
    else
    {
        // The interval lies wholly outside the source, so the nearest edge pixel counts in full:
        // 12 to 13 over 10 pixels yields pixel 9.
        w.weights.assign (1, 1.0f);
    }

    return w;
}

float mapAxis (float u, const std::vector<AxisSegment>& segments)
{
    if (segments.empty())
        return 0.0f;

    // The first segment ending beyond u wins, so the list must ascend; past the last end, the last
    // segment is kept.
    const AxisSegment* seg = &segments.back();
    for (const auto& s : segments)
    {
        if (s.designEnd > u)
        {
            seg = &s;
            break;
        }
    }

    // In a gap between segments u snaps to the start of the next one, and beyond either end it
    // holds the edge value.
    const auto v = juce::jlimit (std::min (seg->designStart, seg->designEnd), std::max (seg->designStart, seg->designEnd), u);
    // The floor on the divisor avoids dividing by zero; an empty segment yields its sourceStart.
    return seg->sourceStart + (seg->sourceEnd - seg->sourceStart) * (v - seg->designStart) / std::max (seg->designEnd - seg->designStart, 0.001f);
}

float resampleDitherNoise (int seed, int i, int j) noexcept
{
    const auto u = (std::uint32_t) seed * 0x23519u + (std::uint32_t) j * 0x27d4eb2fu + (std::uint32_t) i * 0x165667b1u;
    constexpr float scale24 = 1.0f / 16777216.0f;
    // Two hashed values in 0 to 1 are summed and shifted by one, which makes results near zero the
    // most frequent.
    return (float) hash24 (u + 0x44488057u) * scale24 + (float) hash24 (u) * scale24 - 1.0f;
}

juce::Image resampleImageArea (const juce::Image& source, int designHeight, float scale,
                               const std::vector<AxisSegment>& horizontal,
                               const std::vector<AxisSegment>& vertical, int seed)
{
    // Every size below divides by the scale: anything but a positive finite scale gets the
    // smallest cleared image.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return juce::Image (juce::Image::ARGB, 1, 1, true);

    // Sizes past any screen (and past int) are refused the same way rather than allocated.
    const auto w = std::round (1120.0 * (double) scale), h = std::round ((double) designHeight * (double) scale);
    if (w > (double) maxResampleSide || h > (double) maxResampleSide)
        return juce::Image (juce::Image::ARGB, 1, 1, true);

    const auto outW = std::max (1, (int) w);
    const auto outH = std::max (1, (int) h);
    juce::Image out (juce::Image::ARGB, outW, outH, true);

    if (! source.isValid())
        return out;

    const auto src = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);
    const auto sw = src.getWidth(), sh = src.getHeight();

    const auto columns = weightsAlong (outW, scale, horizontal, sw);
    const auto rows = weightsAlong (outH, scale, vertical, sh);

    // Holds sh rows of outW pixels with three floats each. Keeping it unrounded means that
    // rounding happens once, at the end.
    std::vector<float> buffer ((size_t) sh * (size_t) outW * 3u);
    {
        const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < sh; ++y)
        {
            auto* dst = buffer.data() + (size_t) y * (size_t) outW * 3u;
            for (int i = 0; i < outW; ++i)
            {
                const auto& cw = columns[(size_t) i];
                float r = 0.0f, gr = 0.0f, b = 0.0f;
                for (size_t k = 0; k < cw.weights.size(); ++k)
                {
                    const auto c = in.getPixelColour (cw.first + (int) k, y);
                    r += cw.weights[k] * (float) c.getRed();
                    gr += cw.weights[k] * (float) c.getGreen();
                    b += cw.weights[k] * (float) c.getBlue();
                }
                dst[i * 3 + 0] = r;
                dst[i * 3 + 1] = gr;
                dst[i * 3 + 2] = b;
            }
        }
    }

    const juce::Image::BitmapData dest (out, juce::Image::BitmapData::writeOnly);
    for (int j = 0; j < outH; ++j)
    {
        const auto& rw = rows[(size_t) j];
        for (int i = 0; i < outW; ++i)
        {
            float r = 0.0f, gr = 0.0f, b = 0.0f;
            for (size_t k = 0; k < rw.weights.size(); ++k)
            {
                const auto* p = buffer.data() + ((size_t) (rw.first + (int) k) * (size_t) outW + (size_t) i) * 3u;
                r += rw.weights[k] * p[0];
                gr += rw.weights[k] * p[1];
                b += rw.weights[k] * p[2];
            }
            // One value serves all three channels, so the dither shifts brightness and not hue.
            const auto n = resampleDitherNoise (seed, i, j);
            dest.setPixelColour (i, j, juce::Colour (quantise (r + n), quantise (gr + n), quantise (b + n), (juce::uint8) 255));
        }
    }

    return out;
}
} // namespace brovane
