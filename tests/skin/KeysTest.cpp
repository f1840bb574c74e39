/*
 * Checks the painted look of hardware keys, lamp keys and key labels by rendering them off screen
 * and comparing whole images or single pixels. Relations between states, such as on against
 * pressed, are tested by image equality, while colours and arrow geometry are read from chosen
 * pixels and bounding boxes. Label drawing also depends on two process-wide settings, the arrow
 * and the weight override, which are read when a key is painted. A test that changes them must put
 * them back, or later tests would draw different labels.
 */
#include "skin/Keys.h"
#include "skin/Typefaces.h"

#include "ImageProbes.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour keysPlate (0xff5a5a5a);

// The key rectangle leaves a margin of bare plate on each side, so shading just outside the key
// also counts when two images are compared.
juce::Image hardwareKey (bool on, bool down, bool accent, bool light = false, const juce::String& text = "ATTACK")
{
    return kittest::render (
        80, 30, [=] (juce::Graphics& g) { brovane::drawHardwareKey (g, { 4.0f, 3.0f, 66.0f, 24.0f }, text, on, down, 11.0f, accent, light); },
        keysPlate);
}

// Restores the two process-wide label settings after a test changed them.
struct LabelSettingsGuard
{
    // Runs on any exit from the test, including the early return of a failed ASSERT. It sets both
    // values to 0 and does not restore what was there before.
    ~LabelSettingsGuard()
    {
        brovane::keyLabelArrow = 0;
        brovane::keyLabelWeightOverride = 0;
    }
};
} // namespace

TEST (HardwareKey, LitMeansOnOrDown)
{
    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light);
        const auto off = hardwareKey (false, false, false, light);
        const auto on = hardwareKey (true, false, false, light);
        EXPECT_FALSE (kittest::sameImage (off, on));
        EXPECT_TRUE (kittest::sameImage (on, hardwareKey (false, true, false, light)));
        EXPECT_TRUE (kittest::sameImage (on, hardwareKey (true, true, false, light)));
    }
}

TEST (HardwareKey, AccentChangesOnlyTheOnKey)
{
    // The key is on but not pressed in both pictures, so they differ in the accent flag alone.
    const auto litPlain = hardwareKey (true, false, false);
    const auto accentOn = hardwareKey (true, false, true);
    EXPECT_FALSE (kittest::sameImage (accentOn, litPlain));
    // Pressed but not on, an accent key looks like any lit key; off it looks like any key.
    EXPECT_TRUE (kittest::sameImage (hardwareKey (false, true, true), litPlain));
    EXPECT_TRUE (kittest::sameImage (hardwareKey (false, false, true), hardwareKey (false, false, false)));
    // The accent face is the bright cream one.
    EXPECT_GT (kittest::brightness (accentOn.getPixelAt (10, 22)), kittest::brightness (litPlain.getPixelAt (10, 22)) + 100.0f);
}

TEST (HardwareKey, FrameColourFollowsTheLightFlag)
{
    // (4, 15) is in the leftmost column of the key, halfway down its 24 pixel height, where the
    // frame is visible.
    EXPECT_EQ (hardwareKey (false, false, false, false).getPixelAt (4, 15), juce::Colour (0xff0a0a0b));
    EXPECT_EQ (hardwareKey (false, false, false, true).getPixelAt (4, 15), juce::Colour (0xff3c3c3e));
}

TEST (HardwareKey, WeightOverrideSwitchesTheLabelToBold)
{
    LabelSettingsGuard guard;
    const auto regular = hardwareKey (false, false, false);
    brovane::keyLabelWeightOverride = 700;
    const auto bold = hardwareKey (false, false, false);
    // Cleared by hand before the last comparison, which shows that the override leaves nothing
    // behind once it is back at 0.
    brovane::keyLabelWeightOverride = 0;
    EXPECT_FALSE (kittest::sameImage (regular, bold));
    EXPECT_TRUE (kittest::sameImage (regular, hardwareKey (false, false, false)));
}

TEST (LampKey, PositiveBezelWritesTheInnerAreaBack)
{
    struct Case
    {
        int circuit;
        bool on;
        juce::Rectangle<float> area;
        float bezel;
        juce::Rectangle<float> expected;
    };
    // Position and size are rounded first, then the bezel is taken off each side: 10.3, 5.6, 60.4,
    // 24.2 becomes 10, 6, 60, 24 and, with a bezel of 1.5, 11.5, 7.5, 57, 21. A warm skin gives up
    // one more pixel of height. A 2 x 2 area would shrink to -1 and is held at 0.
    const Case cases[] = {
        { 3, true, { 10.3f, 5.6f, 60.4f, 24.2f }, 1.5f, { 11.5f, 7.5f, 57.0f, 20.0f } }, // warm: lip taken off
        { 3, false, { 10.3f, 5.6f, 60.4f, 24.2f }, 1.5f, { 11.5f, 7.5f, 57.0f, 20.0f } },
        { 0, true, { 10.3f, 5.6f, 60.4f, 24.2f }, 1.5f, { 11.5f, 7.5f, 57.0f, 21.0f } }, // not warm: no lip
        { 6, false, { 0.0f, 0.0f, 2.0f, 2.0f }, 1.5f, { 1.5f, 1.5f, 0.0f, 0.0f } },      // never negative
        { 0, true, { 10.3f, 5.6f, 60.4f, 24.2f }, 0.0f, { 10.3f, 5.6f, 60.4f, 24.2f } }, // no bezel: unchanged
        { 5, false, { 10.3f, 5.6f, 60.4f, 24.2f }, -1.0f, { 10.3f, 5.6f, 60.4f, 24.2f } },
    };

    for (const auto& c : cases)
    {
        // drawLampKey writes to the rectangle it is given, so it gets a copy and the table stays
        // untouched. The rendered image is not needed here.
        auto area = c.area;
        kittest::render (80, 40, [&] (juce::Graphics& g) { brovane::drawLampKey (g, area, "LAMP", c.on, *brovane::circuitSkin (c.circuit), 11.0f, c.bezel); });
        EXPECT_EQ (area, c.expected) << c.circuit << " bezel " << c.bezel;
    }
}

TEST (LampKey, BezelChoosesOutlineAndDropShadowOrRing)
{
    const auto& skin = *brovane::circuitSkin (0);
    auto lamp = [&] (float bezel, bool on) {
        // Made anew for each picture, because a positive bezel changes the area during drawing.
        juce::Rectangle<float> area (10.0f, 5.0f, 50.0f, 20.0f);
        return kittest::render (
            70, 32, [&] (juce::Graphics& g) { brovane::drawLampKey (g, area, "X", on, skin, 11.0f, bezel); },
            juce::Colours::white);
    };

    // Without a bezel an off key casts a shadow 2 px below its bottom edge.
    EXPECT_NE (lamp (0.0f, false).getPixelAt (35, 26), juce::Colours::white);
    // The key ends at y = 25, so row 26 is outside it. It stays white when the lamp is lit, and
    // also when a bezel takes the place of the shadow.
    EXPECT_EQ (lamp (0.0f, true).getPixelAt (35, 26), juce::Colours::white);
    EXPECT_EQ (lamp (1.5f, false).getPixelAt (35, 26), juce::Colours::white);

    // With a bezel the ring is the dark frame colour at the left edge.
    EXPECT_EQ (lamp (1.5f, false).getPixelAt (10, 15), juce::Colour (0xff0a0a0b));
}

TEST (LampKey, LitLabelGlowsInTheLampColour)
{
    // Returns the pixel with the strongest red. On black, partly covered glyph edges are darker
    // than the pure label colour, so the maximum falls on a fully covered pixel, which the thick
    // strokes of H provide.
    auto maxRed = [] (int circuit, bool on) {
        juce::Rectangle<float> area (0.0f, 0.0f, 70.0f, 26.0f);
        const auto image = kittest::render (
            70, 26, [&] (juce::Graphics& g) { brovane::drawLampKey (g, area, "HHH", on, *brovane::circuitSkin (circuit), 14.0f, 1.5f); },
            juce::Colours::black);
        int best = 0;
        juce::Colour colour;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 70; ++x)
                if (image.getPixelAt (x, y).getRed() > best)
                {
                    best = image.getPixelAt (x, y).getRed();
                    colour = image.getPixelAt (x, y);
                }
        return colour;
    };

    EXPECT_EQ (maxRed (0, true), juce::Colour (0xffe2a44a));  // style 7
    EXPECT_EQ (maxRed (3, true), juce::Colour (0xffd9b070));  // style 0 label
    EXPECT_EQ (maxRed (6, true), juce::Colour (0xffe8d9b4));  // style 5 lamp
    // The off label is not the skin's ink, which is 0xffcfd4da for circuit 0.
    EXPECT_EQ (maxRed (0, false), juce::Colour (0xffb9b9bd)); // off label
}

TEST (KeyLabel, WideTextWrapsToTwoLinesShortTextStaysOnOne)
{
    auto lines = [] (const juce::String& text) {
        const auto image = kittest::render (
            60, 50, [&] (juce::Graphics& g) {
            g.setFont (brovane::getFont (11.0f / 1.22f, 500));
            g.setColour (juce::Colours::black);
            brovane::drawKeyLabel (g, text, { 0.0f, 0.0f, 60.0f, 50.0f }); },
            juce::Colours::white);

        int bands = 0;
        bool inBand = false;
        // Counts runs of inked rows separated by blank ones, one run per text line. This holds for
        // capitals; a letter with a detached dot could add a run of its own.
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const bool inked = kittest::countDiffering (image, juce::Colours::white, { 0, y, 60, 1 }) > 0;
            bands += inked && ! inBand ? 1 : 0;
            inBand = inked;
        }
        return bands;
    };

    EXPECT_EQ (lines ("ATTACK"), 1);
    EXPECT_EQ (lines ("AUTO RELEASE"), 2);
}

TEST (KeyLabel, ArrowFormsPlaceTheTriangle)
{
    LabelSettingsGuard guard;
    // With no text only the triangle is drawn; b is the font height.
    const auto font = brovane::getFont (20.0f, 400);
    const auto b = font.getHeight();
    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 100.0f);
    // The block is text height b, a gap of 0.22 b and a triangle of 0.55 b, 1.77 b in all, centred
    // on y = 50. If b were 20, it would be 35.4 high and start at 32.3.
    const auto top = 50.0f - (b + 0.55f * b + 0.22f * b) * 0.5f;

    auto draw = [&] (int arrow) {
        // The setting is global and must be in place before the render call, since the label reads
        // it while painting.
        brovane::keyLabelArrow = arrow;
        return kittest::render (
            100, 100, [&] (juce::Graphics& g) {
            g.setFont (font);
            g.setColour (juce::Colours::black);
            brovane::drawKeyLabel (g, "", area); },
            juce::Colours::white);
    };

    EXPECT_EQ (kittest::countDiffering (draw (0), juce::Colours::white), 0);
    EXPECT_EQ (kittest::countDiffering (draw (3), juce::Colours::white), 0); // unknown value: plain label

    // Arrow 1 puts the triangle at the top of the block, above the place of the text: 32.3 to 43.3
    // for b = 20.
    const auto up = kittest::changedBounds (draw (1), juce::Colours::white);
    EXPECT_NEAR (up.getY(), top, 1.0f);
    EXPECT_NEAR (up.getBottom(), top + 0.55f * b, 1.0f);
    EXPECT_NEAR (up.getWidth(), 0.95f * b, 2.0f);

    const auto down = kittest::changedBounds (draw (-1), juce::Colours::white);
    // Arrow -1 puts it below the text and the gap, so it ends at the bottom of the block: 56.7 to
    // 67.7 for b = 20.
    EXPECT_NEAR (down.getY(), top + b + 0.22f * b, 1.0f);
    EXPECT_NEAR (down.getBottom(), top + 1.77f * b, 1.0f);

    // Right and left arrows are mirror images: the wide side away from the point.
    auto leftHalfInk = [] (const juce::Image& im) { return kittest::countDiffering (im, juce::Colours::white, { 0, 0, 50, 100 }); };
    auto rightHalfInk = [] (const juce::Image& im) { return kittest::countDiffering (im, juce::Colours::white, { 50, 0, 50, 100 }); };
    const auto right = draw (2);
    const auto left = draw (-2);
    // With no text beside it the triangle sits around x = 50, so the half that holds its wide side
    // has more ink.
    EXPECT_GT (leftHalfInk (right), rightHalfInk (right));
    EXPECT_GT (rightHalfInk (left), leftHalfInk (left));
    EXPECT_NEAR (kittest::changedBounds (right, juce::Colours::white).getHeight(), 0.8f * b, 1.5f);
}

TEST (Keys, EmptyAreasDrawNothingVisible)
{
    juce::Rectangle<float> empty (20.0f, 20.0f, 0.0f, 0.0f);
    // The background is transparent, so even a faint shadow or outline around the empty area would
    // be counted.
    const auto image = kittest::render (40, 40, [&] (juce::Graphics& g) {
        brovane::drawHardwareKey (g, empty, "X", true, false, 11.0f, false, false);
        brovane::drawKeyBody (g, empty, 2.0f, 1.0f, false);
        brovane::drawKeyHighlight (g, empty, 2.0f, 1.0f); });
    EXPECT_EQ (kittest::countDiffering (image, juce::Colours::transparentBlack), 0);
}
