/*
 * Checks how brovane::getFont turns a size, a weight and a kerning value into a font on one of two
 * embedded typefaces. Faces are compared by pointer, so a font must use the very object that
 * getRegularTypeface or getBoldTypeface returns, and an equal-looking installed face would fail.
 * The last test draws text to confirm that the weight shows in the pixels.
 */
#include "skin/Typefaces.h"

#include "ImageProbes.h"

#include <gtest/gtest.h>

#include <limits>

TEST (Typefaces, BothEmbeddedFacesLoad)
{
    const auto regular = brovane::getRegularTypeface();
    const auto bold = brovane::getBoldTypeface();
    // Asserts rather than expects, because the lines below dereference both pointers.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_NE (regular.get(), bold.get());
    EXPECT_EQ (regular->getName(), "TeX Gyre Heros");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getStyle(), "Bold");

    // Real glyph data: a visible letter has an outline and a width.
    EXPECT_GT (regular->getStringWidth ("H"), 0.5f);
}

TEST (Typefaces, WeightChoosesTheFaceAt600)
{
    const auto regular = brovane::getRegularTypeface();
    const auto bold = brovane::getBoldTypeface();

    // 599 and 600 are the two sides of the switch; no weight between the faces is synthesised.
    for (const int w : { 0, 100, 400, 500, 599 })
        EXPECT_EQ (brovane::getFont (10.0f, w).getTypefacePtr().get(), regular.get()) << w;
    for (const int w : { 600, 700, 900 })
        EXPECT_EQ (brovane::getFont (10.0f, w).getTypefacePtr().get(), bold.get()) << w;

    // Kerning and height changes keep the embedded face (never a copy found by name).
    EXPECT_EQ (brovane::getFont (0.0f, 700, 0.12f).getTypefacePtr().get(), bold.get());
    EXPECT_EQ (brovane::getFont (5000.0f, 400, -0.3f).getTypefacePtr().get(), regular.get());
}

TEST (Typefaces, HeightIsScaledThenClamped)
{
    EXPECT_FLOAT_EQ (brovane::getFont (10.0f / 1.22f, 400).getHeight(), 12.0f);
    // The two factors make 1.464, so 7 becomes about 10.248. The comparison is exact, so merging
    // the factors into one constant could change the last bit and fail here.
    EXPECT_EQ (brovane::getFont (7.0f, 400).getHeight(), 7.0f * 1.22f * 1.2f);
    // Zero and negative sizes end at the lower limit of 0.1, and a million at the upper limit of
    // 10000.
    EXPECT_FLOAT_EQ (brovane::getFont (0.0f, 400).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (brovane::getFont (-3.0f, 600).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (brovane::getFont (1.0e6f, 600).getHeight(), 10000.0f);
}

TEST (Typefaces, OnlyAFiniteNonZeroKerningIsApplied)
{
    EXPECT_FLOAT_EQ (brovane::getFont (10.0f, 400, 0.12f).getExtraKerningFactor(), 0.12f);
    EXPECT_FLOAT_EQ (brovane::getFont (10.0f, 700, -0.05f).getExtraKerningFactor(), -0.05f);
    EXPECT_EQ (brovane::getFont (10.0f, 400, 0.0f).getExtraKerningFactor(), 0.0f);

    // NaN compares unequal to zero, so a test for non-zero alone would let it through and spoil
    // every text width.
    for (const float k : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
    {
        const auto f = brovane::getFont (10.0f, 400, k);
        EXPECT_EQ (f.getExtraKerningFactor(), 0.0f);
        EXPECT_TRUE (std::isfinite (f.getStringWidthFloat ("KV-5R")));
    }

    // Kerning widens a run of text.
    EXPECT_GT (brovane::getFont (10.0f, 400, 0.12f).getStringWidthFloat ("TAB"),
               brovane::getFont (10.0f, 400).getStringWidthFloat ("TAB"));
}

TEST (Typefaces, TextRendersWithTheBoldFaceHeavier)
{
    auto inkOf = [] (int weight) {
        const auto image = kittest::render (
            120, 30, [weight] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            g.setFont (brovane::getFont (16.0f, weight));
            g.drawText ("HEROS", juce::Rectangle<float> (0, 0, 120, 30), juce::Justification::centred, false); },
            juce::Colours::white);
        return kittest::countDiffering (image, juce::Colours::white);
    };

    const auto regularInk = inkOf (400);
    // A floor on the regular ink keeps the comparison below from passing on a blank image.
    EXPECT_GT (regularInk, 100);
    EXPECT_GT (inkOf (700), regularInk);
}
