// Plate resampling: coverage weights, the identity and 2:1 cases, dither and bad scales.

#include "skin/ImageResampling.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brovane;

namespace
{
// The fixed seed gives the same picture for the same size on each call, and the three-channel
// colours are opaque. The order in which the three random arguments are evaluated is up to the
// compiler, so tests should compare with the source, not with literal pixel values.
juce::Image noiseSource (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    juce::Random random (1234);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256)));
    return image;
}

// One segment that maps design positions 0 to n onto the same source positions. The fields are
// design start, design end, source start and source end.
std::vector<AxisSegment> identity (float n)
{
    return { { 0.0f, n, 0.0f, n } };
}

// Alpha is not compared. The 8-bit channels are promoted to int before the subtraction, so a
// negative difference does not wrap.
int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

TEST (AxisWeights, Cases)
{
    struct Case
    {
        // The source interval from a to b, on an axis of n pixels. The result is the first pixel
        // touched and one weight for each pixel from there on.
        float a, b;
        int n;
        int first;
        std::vector<float> weights;
    };
    // Weights are covered lengths divided by their sum: 0.5 to 2.5 covers 0.5, 1 and 0.5 pixels,
    // which gives 0.25, 0.5 and 0.25. An interval shorter than a pixel is first widened to one
    // pixel around its middle.
    const Case cases[] = {
        { 0.0f, 2.0f, 10, 0, { 0.5f, 0.5f } },                // two whole pixels
        { 0.5f, 2.5f, 10, 0, { 0.25f, 0.5f, 0.25f } },        // partial ends
        { 3.0f, 4.0f, 10, 3, { 1.0f } },                      // exactly one pixel
        { 1.25f, 1.5f, 10, 0, { 0.125f, 0.875f } },           // widened to [0.875, 1.875]
        { 20.0f, 22.0f, 10, 9, { 1.0f } },                    // beyond the end: border pixel
        { -5.0f, -3.0f, 10, 0, { 1.0f } },                    // before the start: border pixel
        { 8.5f, 12.0f, 10, 8, { 0.5f / 1.5f, 1.0f / 1.5f } }, // clipped at the end, renormalised
        { 0.0f, 1.0f, 1, 0, { 1.0f } },
    };
    for (const auto& c : cases)
    {
        const auto w = computeAxisWeights (c.a, c.b, c.n);
        EXPECT_EQ (w.first, c.first) << c.a << ".." << c.b;
        // Fatal, because the loop below indexes the returned weights by the expected count.
        ASSERT_EQ (w.weights.size(), c.weights.size()) << c.a << ".." << c.b;
        float sum = 0.0f;
        for (size_t i = 0; i < c.weights.size(); ++i)
        {
            EXPECT_NEAR (w.weights[i], c.weights[i], 1.0e-6f) << c.a << ".." << c.b << " #" << i;
            sum += w.weights[i];
        }
        EXPECT_NEAR (sum, 1.0f, 1.0e-6f);
    }
}

TEST (AxisMap, SegmentsAndClamping)
{
    const std::vector<AxisSegment> segs { { 0.0f, 100.0f, 0.0f, 200.0f }, { 100.0f, 200.0f, 300.0f, 400.0f } };
    EXPECT_FLOAT_EQ (mapAxis (50.0f, segs), 100.0f);
    EXPECT_FLOAT_EQ (mapAxis (100.0f, segs), 300.0f); // the first segment whose end lies beyond
    // Halfway through the second segment: 300 + 50 / 100 * 100 = 350.
    EXPECT_FLOAT_EQ (mapAxis (150.0f, segs), 350.0f);
    EXPECT_FLOAT_EQ (mapAxis (500.0f, segs), 400.0f); // clamped in the last segment
    EXPECT_FLOAT_EQ (mapAxis (-10.0f, segs), 0.0f);
    // Without segments there is nothing to interpolate, and the result is position 0.
    EXPECT_FLOAT_EQ (mapAxis (5.0f, {}), 0.0f);
}

TEST (ImageResampling, IdentityCopiesWithinTheDither)
{
    const auto source = noiseSource (1120, 40);
    // The design width is fixed at 1120 and just the design height is passed in, so the output
    // measures 1120 * scale by height * scale.
    const auto out = resampleImageArea (source, 40, 1.0f, identity (1120.0f), identity (40.0f), 7);
    ASSERT_EQ (out.getWidth(), 1120);
    ASSERT_EQ (out.getHeight(), 40);
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 1120; ++x)
        {
            worst = std::max (worst, maxChannelDifference (out.getPixelAt (x, y), source.getPixelAt (x, y)));
            ASSERT_EQ (out.getPixelAt (x, y).getAlpha(), 255);
        }
    // At scale 1 each output pixel takes a single source pixel with weight 1, which leaves the
    // dither as the one source of difference.
    EXPECT_LE (worst, 1);
}

TEST (ImageResampling, HalfScaleAveragesTwoByTwoBlocks)
{
    const auto source = noiseSource (1120, 20);
    const auto out = resampleImageArea (source, 40, 0.5f, identity (1120.0f), { { 0.0f, 40.0f, 0.0f, 20.0f } }, 3);
    ASSERT_EQ (out.getWidth(), 560);
    ASSERT_EQ (out.getHeight(), 20);
    // Vertically the design maps 2:1 onto the source, so each output row covers one source row.
    int worst = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 560; ++x)
        {
            const auto a = source.getPixelAt (2 * x, y), b = source.getPixelAt (2 * x + 1, y);
            const auto expected = juce::Colour ((juce::uint8) ((a.getRed() + b.getRed()) / 2), (juce::uint8) ((a.getGreen() + b.getGreen()) / 2),
                                                (juce::uint8) ((a.getBlue() + b.getBlue()) / 2));
            worst = std::max (worst, maxChannelDifference (out.getPixelAt (x, y), expected));
        }
    // The expected value drops a half in its integer division, and dither plus rounding add to
    // that: a true mean of 100.5 is expected as 100 but may come out as 102.
    EXPECT_LE (worst, 2);

    // A full 2 x 2 box.
    const auto box = resampleImageArea (source, 20, 0.5f, identity (1120.0f), identity (20.0f), 3);
    ASSERT_EQ (box.getHeight(), 10);
    const auto p = [&] (int x, int y) { return source.getPixelAt (x, y); };
    // Output pixel (5, 2) covers source columns 10 and 11 and rows 4 and 5. Dividing by 4.0f keeps
    // the fraction that integer division would lose.
    const auto red = (p (10, 4).getRed() + p (11, 4).getRed() + p (10, 5).getRed() + p (11, 5).getRed()) / 4.0f;
    EXPECT_NEAR ((float) box.getPixelAt (5, 2).getRed(), red, 1.5f);
}

TEST (ImageResampling, UpscalingIsABoxFilteredEnlargement)
{
    juce::Image source (juce::Image::RGB, 560, 2, false, juce::SoftwareImageType()); // another format: converted first
    for (int x = 0; x < 560; ++x)
        for (int y = 0; y < 2; ++y)
            source.setPixelAt (x, y, (x % 2) == 0 ? juce::Colours::black : juce::Colours::white);
    const auto out = resampleImageArea (source, 2, 1.0f, { { 0.0f, 1120.0f, 0.0f, 560.0f } }, identity (2.0f), 1);
    ASSERT_EQ (out.getWidth(), 1120);
    // Output pixel 0 covers source [0, 0.5): widened to [-0.25, 0.75] -> all black; pixel 1 covers
    // [0.5, 1) widened to [0.25, 1.25]: 3/4 black, 1/4 white.
    EXPECT_LE (out.getPixelAt (0, 0).getRed(), 1);
    EXPECT_NEAR ((float) out.getPixelAt (1, 0).getRed(), 255.0f * 0.25f, 1.5f);
    // Pixel 2 covers [1, 1.5), widened to [0.75, 1.75]: a quarter black and three quarters white,
    // about 191.
    EXPECT_NEAR ((float) out.getPixelAt (2, 0).getRed(), 255.0f * 0.75f, 1.5f);
}

TEST (ImageResampling, SameSeedSameImageOtherSeedOtherDither)
{
    const auto source = noiseSource (300, 50);
    // Both segments squeeze 560 design units into 150 source pixels and meet without a gap, so the
    // seam does not change the scale.
    const std::vector<AxisSegment> h { { 0.0f, 560.0f, 0.0f, 150.0f }, { 560.0f, 1120.0f, 150.0f, 300.0f } };
    const auto a = resampleImageArea (source, 100, 0.73f, h, { { 0.0f, 100.0f, 0.0f, 50.0f } }, 42);
    const auto b = resampleImageArea (source, 100, 0.73f, h, { { 0.0f, 100.0f, 0.0f, 50.0f } }, 42);
    const auto c = resampleImageArea (source, 100, 0.73f, h, { { 0.0f, 100.0f, 0.0f, 50.0f } }, 43);
    // 1120 * 0.73 is 817.6, rounded to 818 rather than cut off.
    ASSERT_EQ (a.getWidth(), 818);
    ASSERT_EQ (a.getHeight(), 73);
    int diffAB = 0, diffAC = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            diffAB += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            diffAC += a.getPixelAt (x, y) != c.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (diffAB, 0);
    // A different seed has to change some pixels but not all of them, since many values round the
    // same way under either noise.
    EXPECT_GT (diffAC, 0);
}

TEST (ImageResampling, NoiseIsTriangularInMinusOneToOne)
{
    double sum = 0.0;
    int central = 0;
    constexpr int n = 20000;
    for (int i = 0; i < n; ++i)
    {
        // Walks a grid of 200 by 100 positions, so the 20000 samples come from different pixels
        // under one seed.
        const auto v = resampleDitherNoise (5, i % 200, i / 200);
        ASSERT_GE (v, -1.0f);
        ASSERT_LE (v, 1.0f);
        sum += v;
        central += std::abs (v) < 0.5f ? 1 : 0;
    }
    EXPECT_NEAR (sum / n, 0.0, 0.02);
    EXPECT_NEAR ((double) central / n, 0.75, 0.02); // a triangle keeps 3/4 of its mass within +-0.5
    // A negative seed is accepted too, and the noise depends on nothing but its arguments.
    EXPECT_EQ (resampleDitherNoise (-1, 3, 4), resampleDitherNoise (-1, 3, 4));
}

TEST (ImageResampling, NullSourceAndDegenerateScales)
{
    // Without a source the result still has its full size, 1120 * 0.5 by 782 * 0.5, but stays
    // transparent.
    const auto blank = resampleImageArea (juce::Image(), 782, 0.5f, identity (1120.0f), identity (782.0f), 0);
    EXPECT_EQ (blank.getWidth(), 560);
    EXPECT_EQ (blank.getHeight(), 391);
    EXPECT_EQ (blank.getPixelAt (100, 100).getAlpha(), 0);

    const auto source = noiseSource (64, 64);
    // 1120 * 0.0001 is about 0.11, so both sides are raised to one pixel. The scale is still
    // valid, and the pixel is sampled and opaque.
    const auto tiny = resampleImageArea (source, 782, 0.0001f, identity (1120.0f), identity (782.0f), 0);
    EXPECT_EQ (tiny.getWidth(), 1);
    EXPECT_EQ (tiny.getHeight(), 1);
    EXPECT_EQ (tiny.getPixelAt (0, 0).getAlpha(), 255);

    // Rejected scales also give a 1 x 1 image, but a transparent one; alpha tells the two apart.
    // Scale 20 is finite and positive yet refused as well: it would ask for 22400 by 15640 pixels.
    for (float scale : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f, 20.0f })
    {
        const auto out = resampleImageArea (source, 782, scale, identity (1120.0f), identity (782.0f), 0);
        EXPECT_EQ (out.getWidth(), 1) << scale;
        EXPECT_EQ (out.getHeight(), 1) << scale;
        EXPECT_EQ (out.getPixelAt (0, 0).getAlpha(), 0) << scale;
    }

    // Empty segment lists map everything onto the first source pixel.
    const auto flat = resampleImageArea (source, 10, 0.1f, {}, {}, 0);
    EXPECT_LE (maxChannelDifference (flat.getPixelAt (50, 0), source.getPixelAt (0, 0)), 1);
}
