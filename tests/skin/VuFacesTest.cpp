// Needle-meter scale law and the printed face's geometry on faces of several proportions.

#include "skin/VuFaces.h"
#include "skin/CircuitSkin.h"

#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brovane;

// In mode 0 the scale bends: -50 to -30 dB rises by 0.1085 per 10 dB, while -10 dB already sits at
// the middle. With -5 dB at 0.732, straight interpolation gives both halfway cases: (0.5 + 0.732)
// / 2 = 0.616 and (0.732 + 1) / 2 = 0.866. The mode 1 cases fit one line from -40 to 20 dB, so -10
// gives 30 / 60 = 0.5. Levels beyond either end stay at 0 or 1.
TEST (VuScale, TableCases)
{
    struct Case
    {
        float dB;
        int mode;
        float fraction;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : { Case { -50.0f, 0, 0.0f }, Case { -40.0f, 0, 0.1085f }, Case { -10.0f, 0, 0.5f },
                           Case { -7.5f, 0, 0.616f }, Case { 0.0f, 0, 1.0f }, Case { 3.0f, 0, 1.0f },
                           Case { -60.0f, 0, 0.0f }, Case { -30.0f, 0, 0.217f }, Case { -2.5f, 0, 0.866f },
                           Case { -40.0f, 1, 0.0f }, Case { -10.0f, 1, 0.5f }, Case { 20.0f, 1, 1.0f },
                           Case { 26.0f, 1, 1.0f }, Case { -100.0f, 1, 0.0f }, Case { -10.0f, 7, 0.5f },
                           // Non-finite levels: NaN reads as the bottom, +inf as the top.
                           Case { nan, 0, 0.0f }, Case { inf, 0, 1.0f }, Case { -inf, 0, 0.0f },
                           Case { nan, 1, 0.0f }, Case { inf, 1, 1.0f }, Case { -inf, 1, 0.0f } })
        EXPECT_NEAR (vuScaleFraction (c.dB, c.mode), c.fraction, 1.0e-5f) << c.dB << " mode " << c.mode;
}

// Angles are radians from upright, negative to the left; 0.48345622 is 27.7 degrees, so the sweep
// is symmetric about the centre.
TEST (VuScale, NeedleAngleLaw)
{
    EXPECT_NEAR (vuNeedleAngle (0.0f), -0.48345622f, 1.0e-6f);
    EXPECT_NEAR (vuNeedleAngle (1.0f), 0.48345622f, 1.0e-6f);
    EXPECT_NEAR (vuNeedleAngle (0.5f), 0.0f, 1.0e-6f);
}

TEST (VuFace, GeometryOnFacesOfOtherProportions)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float unit;
    };
    // The unit is the smaller of width / 1000 and height / 391. The 300 x 60 face is limited by
    // its height, as 60 / 391 = 0.153 is below 0.3, and the 500 x 391 face by its width.
    for (const auto& c : { Case { { 0, 0, 1000, 391 }, 1.0f }, Case { { 10, 20, 500, 391 }, 0.5f },
                           Case { { 0, 0, 2000, 391 }, 1.0f }, Case { { 5, 5, 300, 60 }, 60.0f / 391.0f } })
    {
        const auto geo = vuFaceGeometry (c.area);
        EXPECT_NEAR (geo.unit, c.unit, 1.0e-6f);
        EXPECT_NEAR (geo.pivot.x, c.area.getCentreX(), 1.0e-4f);
        // The pivot is measured from the top edge, so spare height on a narrow face falls below
        // the drawing. For the last case that is 5 + 1003 x 0.1535, about 158.9.
        EXPECT_NEAR (geo.pivot.y, c.area.getY() + 1003.0f * c.unit, 1.0e-3f);
        EXPECT_NEAR (geo.arcRadius, 828.0f * c.unit, 1.0e-3f);
    }

    // A 1000 x 391 face: arc top 175 px below the top, pivot 612 px below the bottom.
    const auto geo = vuFaceGeometry ({ 0, 0, 1000, 391 });
    EXPECT_NEAR (geo.pivot.y - geo.arcRadius, 175.0f, 1.0e-3f);
    EXPECT_NEAR (geo.pivot.y - 391.0f, 612.0f, 1.0e-3f);
}

TEST (VuFace, DrawnArcHasThatCentreAndRadius)
{
    // One face at full size, one limited by width (unit 0.5) and one by height (200 / 391, about
    // 0.51).
    for (auto area : { juce::Rectangle<int> (0, 0, 1000, 391), juce::Rectangle<int> (0, 0, 500, 391), juce::Rectangle<int> (0, 0, 800, 200) })
    {
        const auto image = kittest::render (area.getWidth(), area.getHeight(), [&] (juce::Graphics& g) { drawVuFace (g, area.toFloat(), juce::Colours::red, 1.0f, 1.0f, 0); });
        const auto geo = vuFaceGeometry (area.toFloat());

        // Along the radial at -12.5 dB (between the -15 and -10 ticks) the only ink is the arc:
        // 6.5 design units thick about the arc radius.
        const auto a12 = vuNeedleAngle (vuScaleFraction (-12.5f, 0));
        // A negative radius means no ink met yet, which the assertion after the loop relies on.
        float inner = -1.0f, outer = -1.0f;
        // Walks outwards in quarter-pixel steps, from 30 design units inside the arc to 30 outside
        // it.
        for (float r = geo.arcRadius - 30.0f * geo.unit; r < geo.arcRadius + 30.0f * geo.unit; r += 0.25f)
        {
            const auto c = image.getPixelAt ((int) std::floor (geo.pivot.x + std::sin (a12) * r), (int) std::floor (geo.pivot.y - std::cos (a12) * r));
            // Half coverage counts as the edge of the stroke, so faint antialiased pixels do not
            // widen it.
            if (c.getAlpha() > 128)
            {
                if (inner < 0.0f)
                    inner = r;
                outer = r;
            }
        }
        ASSERT_GE (inner, 0.0f) << area.toString();
        EXPECT_NEAR ((inner + outer) * 0.5f, geo.arcRadius, 1.0f) << area.toString();
        // The tolerance allows for reading whole pixels: at unit 0.5 the stroke is just 3.25 px
        // thick.
        EXPECT_NEAR (outer - inner, 6.5f * geo.unit, 1.5f) << area.toString();

        // At the arc's left end (-27.7 degrees) the ink lies at the same radius.
        const auto a = -0.48345622f;
        // One pixel inside the centre line still lies within the stroke, whose half thickness is
        // about 1.6 px on the smallest face here.
        const auto px = geo.pivot.x + std::sin (a) * (geo.arcRadius - 1.0f), py = geo.pivot.y - std::cos (a) * (geo.arcRadius - 1.0f);
        EXPECT_GT (image.getPixelAt ((int) px, (int) py).getAlpha(), 100) << area.toString();
    }
}

TEST (VuFace, LinearScaleTicksSitWhereTheLawPutsThem)
{
    const juce::Rectangle<float> area (0, 0, 1000, 391);
    const auto geo = vuFaceGeometry (area);
    for (int mode : { 0, 1 })
    {
        const auto image = kittest::render (1000, 391, [&] (juce::Graphics& g) { drawVuFace (g, area, juce::Colours::red, 1.0f, 1.0f, mode); });
        // 0 dB: the end tick in VU mode (48 long), a numbered tick at the middle-right in linear mode.
        const auto a = vuNeedleAngle (vuScaleFraction (0.0f, mode));
        // Both radii lie well beyond the arc's outer edge, about 3.25 px out, so the ink cannot be
        // the arc itself. In mode 0 the angle is 0.4835 and the radius 828 + 44 = 872, which lands
        // near pixel (905, 230).
        const auto r = geo.arcRadius + (mode == 0 ? 44.0f : 30.0f);
        EXPECT_GT (image.getPixelAt ((int) (geo.pivot.x + std::sin (a) * r), (int) (geo.pivot.y - std::cos (a) * r)).getAlpha(), 100) << mode;
    }
}

TEST (MeterParts, LadderFacetsAndBezel)
{
    // The argument is a circuit index, not a style: index 5 carries style 4, and the assertion
    // stops the test if that pairing changes.
    const auto* skin = circuitSkin (0);
    const auto* light = circuitSkin (5); // style 4
    ASSERT_EQ (light->style, 4);
    const auto dark = kittest::render (60, 40, [&] (juce::Graphics& g) { drawMeterLadder (g, *skin, { 0, 0, 60, 40 }); });
    const auto lit = kittest::render (60, 40, [&] (juce::Graphics& g) { drawMeterLadder (g, *light, { 0, 0, 60, 40 }); });
    EXPECT_EQ (dark.getPixelAt (0, 0), juce::Colour (0xff0a0a0bu));
    EXPECT_EQ (dark.getPixelAt (30, 1), juce::Colour (0xff404040u));
    EXPECT_EQ (lit.getPixelAt (30, 1), juce::Colour (0xff4e4e4eu));
    EXPECT_EQ (dark.getPixelAt (30, 8), juce::Colour (0xff2d2d2du));  // top facet
    EXPECT_EQ (dark.getPixelAt (30, 34), juce::Colour (0xff1a1a1au)); // bottom facet
    EXPECT_EQ (dark.getPixelAt (4, 20), juce::Colour (0xff242424u));  // left facet
    EXPECT_EQ (lit.getPixelAt (55, 20), juce::Colour (0xff323232u));  // right facet

    // The fractional area shows the rounding: position and size round separately to 5, 5, 10, 9,
    // and one pixel more on each side gives 4, 4, 12, 11. Rounding the bottom edge at 14.8 to 15
    // instead would make it 12 high.
    const auto bezel = kittest::render (20, 20, [] (juce::Graphics& g) { drawMeterBezel (g, { 5.2f, 5.4f, 9.6f, 9.4f }); });
    EXPECT_EQ (kittest::changedBounds (bezel, juce::Colours::transparentBlack), juce::Rectangle<int> (4, 4, 12, 11));
}

// Circuits are given by index and the comments name their styles. Whole images are compared, so a
// shared face must match in every pixel.
TEST (MeterParts, WindowStylesWithoutARowUseTheAmberFace)
{
    const auto paint = [] (int circuit) {
        return kittest::render (100, 50, [circuit] (juce::Graphics& g) { drawMeterWindow (g, *circuitSkin (circuit), { 0, 0, 100, 50 }); });
    };
    const auto amber = paint (0);                        // style 7
    EXPECT_TRUE (kittest::sameImage (amber, paint (3))); // style 0
    EXPECT_TRUE (kittest::sameImage (amber, paint (8))); // style 8
    EXPECT_TRUE (kittest::sameImage (amber, paint (4))); // style 3
    // One circuit must differ, or the matches above would also hold if the style were ignored.
    EXPECT_FALSE (kittest::sameImage (amber, paint (1)));
    EXPECT_TRUE (kittest::sameImage (paint (6), paint (7))); // styles 5 and 6 share a face
    const auto dark = paint (2).getPixelAt (50, 45);
    EXPECT_LT (dark.getBrightness(), 0.1f);
    EXPECT_EQ (amber.getPixelAt (50, 25).getAlpha(), 255);
}

TEST (MeterParts, GlassDrawsOnlyInsideTheArea)
{
    // An opaque grey ground lets darkening show up as lower brightness. The area covers x 10 to
    // 109, so the first two probes lie about five pixels outside its left and right edges, and the
    // third is on its top row.
    const auto image = kittest::render (
        120, 80, [] (juce::Graphics& g) { drawNeedle (g, { 10, 10, 100, 60 }); },
        juce::Colours::grey);
    EXPECT_EQ (image.getPixelAt (5, 40), juce::Colours::grey);
    EXPECT_EQ (image.getPixelAt (115, 40), juce::Colours::grey);
    EXPECT_LT (image.getPixelAt (60, 10).getBrightness(), juce::Colours::grey.getBrightness()); // top inner shadow
}
