/*
 * Checks how engraved captions and screw heads are painted by rendering them off screen and
 * probing the pixels. For the text, a caption drawn by drawEngravedText is compared with the same
 * letters drawn once in plain black, which shows where the glyphs lie and how far the extra light
 * and shadow passes reach past them. Both pictures must therefore use the same font, text, area
 * and plate colour. The screw tests look at the bounds and at single pixels for several sizes and
 * angles.
 */
#include "skin/EngravedText.h"
#include "skin/Typefaces.h"

#include "ImageProbes.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour plate (0xff808080);
// The area leaves ten pixels free above and below in the 60 pixel high image, so passes moved by
// one pixel are not clipped.
const juce::Rectangle<float> textArea (0.0f, 10.0f, 200.0f, 40.0f);

juce::Image engraved (const brovane::CircuitSkin& skin, float alpha, const juce::String& text = "HIMH")
{
    return kittest::render (
        200, 60, [&] (juce::Graphics& g) { brovane::drawEngravedText (g, skin, text, textArea, juce::Justification::centred,
                                                                      brovane::getFont (30.0f, 700), alpha); },
        plate);
}

// Text drawn once in one colour at the area moved by dy.
juce::Image plain (juce::Colour colour, float dy)
{
    return kittest::render (
        200, 60, [&] (juce::Graphics& g) {
            g.setFont (brovane::getFont (30.0f, 700));
            g.setColour (colour);
            g.drawText ("HIMH", textArea.translated (0.0f, dy), juce::Justification::centred, true); },
        plate);
}

// Works on a copy of the shared record. With the ink fully transparent just the light and shadow
// passes stay visible, while darkInk keeps its value and still selects which passes are drawn.
brovane::CircuitSkin withoutInk (int circuit)
{
    auto s = *brovane::circuitSkin (circuit);
    s.ink = s.ink.withAlpha ((juce::uint8) 0);
    return s;
}
} // namespace

TEST (EngravedText, DarkInkGetsOnlyALightPassBelow)
{
    const auto skin = withoutInk (4); // dark ink on a light plate
    const auto image = engraved (skin, 1.0f);
    const auto glyphs = kittest::changedBounds (plain (juce::Colours::black, 0.0f), plate);
    const auto passes = kittest::changedBounds (image, plate);

    ASSERT_FALSE (glyphs.isEmpty());
    // Top and bottom both move down by one row, so the light pass is the glyph shape shifted by a
    // pixel and nothing is painted above it.
    EXPECT_EQ (passes.getY(), glyphs.getY() + 1);
    EXPECT_EQ (passes.getBottom(), glyphs.getBottom() + 1);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_GE (kittest::brightness (image.getPixelAt (x, y)), kittest::brightness (plate)) << x << "," << y;
}

TEST (EngravedText, LightInkGetsAShadowAboveAndAFaintLightBelow)
{
    const auto skin = withoutInk (0);
    const auto image = engraved (skin, 1.0f);
    const auto glyphs = kittest::changedBounds (plain (juce::Colours::black, 0.0f), plate);
    const auto passes = kittest::changedBounds (image, plate);

    // The painted range grows by one row at each end: the shadow lies a pixel higher than the
    // glyphs and the highlight a pixel lower.
    EXPECT_EQ (passes.getY(), glyphs.getY() - 1);
    EXPECT_EQ (passes.getBottom(), glyphs.getBottom() + 1);

    bool darker = false, lighter = false;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        darker = darker || kittest::brightness (image.getPixelAt (x, passes.getY())) < kittest::brightness (plate);
        lighter = lighter || kittest::brightness (image.getPixelAt (x, passes.getBottom() - 1)) > kittest::brightness (plate);
    }
    EXPECT_TRUE (darker);  // the top row belongs to the shadow above
    EXPECT_TRUE (lighter); // the bottom row to the faint highlight below
}

TEST (EngravedText, InteriorInkIsTheSkinInk)
{
    // Circuits 0 and 6 have light ink and circuit 4 dark ink, so both kinds of engraving are
    // covered.
    for (const int circuit : { 0, 4, 6 })
    {
        SCOPED_TRACE (circuit);
        const auto& skin = *brovane::circuitSkin (circuit);
        const auto image = engraved (skin, 1.0f);
        const auto reference = plain (juce::Colours::black, 0.0f);

        int interior = 0;
        // A pixel that is pure black in the reference is fully covered by a glyph, so the ink
        // there must hide the passes beneath it. Edge pixels are blended with the plate and are
        // left out.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (reference.getPixelAt (x, y) == juce::Colours::black)
                {
                    ++interior;
                    ASSERT_EQ (image.getPixelAt (x, y), skin.ink) << x << "," << y;
                }
        // Guards against a vacuous pass: without fully covered pixels the loop above would compare
        // nothing.
        EXPECT_GT (interior, 50);
    }
}

TEST (EngravedText, AlphaZeroOrBelowPaintsNothing)
{
    // NaN compares false with everything, so a test for alpha <= 0 alone would let it through to
    // the painting.
    for (const int circuit : { 0, 4 })
        for (const float alpha : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
            EXPECT_EQ (kittest::countDiffering (engraved (*brovane::circuitSkin (circuit), alpha), plate), 0)
                << circuit << " " << alpha;
}

TEST (EngravedText, TooLongTextIsShortenedWithAnEllipsis)
{
    const auto& skin = *brovane::circuitSkin (0);
    const auto image = kittest::render (
        60, 30, [&] (juce::Graphics& g) { brovane::drawEngravedText (g, skin, "A VERY LONG CAPTION", { 0, 0, 60, 30 }, juce::Justification::centred,
                                                                     brovane::getFont (10.0f, 400)); },
        plate);
    const auto ink = kittest::changedBounds (image, plate);
    EXPECT_GE (ink.getX(), 0);
    EXPECT_LE (ink.getRight(), 60);
    // Enough ink must remain to show that the caption was cut to fit, not dropped.
    EXPECT_GT (ink.getWidth(), 30);
}

TEST (ScrewHead, StaysInsideItsSquare)
{
    for (const float unit : { 1.0f, 2.0f })
        for (const float angle : { 0.0f, 25.0f, 45.0f, 190.0f })
        {
            SCOPED_TRACE (juce::String (unit) + " " + juce::String (angle));
            const auto image = kittest::render (80, 80, [&] (juce::Graphics& g) { brovane::drawScrewHead (g, { 40.0f, 40.0f }, unit, angle); });
            const auto bounds = kittest::changedBounds (image, juce::Colours::transparentBlack);
            // The head may reach 6 units from its centre: unit 2 gives 12 pixels, a square from 28
            // to 52. The width check below allows one pixel less than the full 24.
            const auto half = (int) (6.0f * unit);
            EXPECT_TRUE (juce::Rectangle<int> (40 - half, 40 - half, 2 * half, 2 * half).contains (bounds));
            EXPECT_GE (bounds.getWidth(), 2 * half - 1);
        }
}

TEST (ScrewHead, SlotCrossTurnsWithTheAngle)
{
    auto screw = [] (float angle) {
        return kittest::render (48, 48, [angle] (juce::Graphics& g) { brovane::drawScrewHead (g, { 24.0f, 24.0f }, 3.0f, angle); });
    };
    const auto upright = screw (0.0f);
    // The upright bar darkens the head straight above the centre; turned by 45 degrees it does not.
    const auto onBar = upright.getPixelAt (23, 14);
    const auto turned = screw (45.0f).getPixelAt (23, 14);
    EXPECT_LT (kittest::brightness (onBar), kittest::brightness (turned));
    // A quarter turn maps the cross onto itself.
    EXPECT_EQ (kittest::countDiffering (screw (90.0f), juce::Colours::transparentBlack),
               kittest::countDiffering (upright, juce::Colours::transparentBlack));
}
