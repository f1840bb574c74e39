// Filmstrip frame law and placement, and the dial law of the image-cap kinds, shown on
// synthetic art whose pixels say which frame or which direction they came from.

#include "skin/KnobRendering.h"

#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

using namespace brovane;

namespace
{
// A strip of n frames of side w; frame k is filled with red k, green 200, and its top-left
// quarter is marked blue 255 so an upright frame can be told from a turned one.
juce::Image indexedStrip (int w, int n)
{
    // Frame k fills rows k * w to k * w + w - 1, so with w = 8 frame 2 begins at row 16. Red holds
    // one byte, which limits n to 256 frames.
    juce::Image strip (juce::Image::ARGB, w, w * n, true, juce::SoftwareImageType());
    for (int k = 0; k < n; ++k)
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool marker = x < w / 2 && y < w / 2;
                strip.setPixelAt (x, k * w + y, juce::Colour ((juce::uint8) k, (juce::uint8) 200, (juce::uint8) (marker ? 255 : 0)));
            }
    return strip;
}

// Gives the index of the frame on screen, read from the red channel. A knob of 20 in a box of 64
// puts the frame's middle at (32, 32); for kind 1 the frame is about 31 px wide, so (40, 40) lies
// well inside it.
int frameShownAt (int kind, const juce::Image& strip, float degrees)
{
    const auto image = kittest::render (64, 64, [&] (juce::Graphics& g) { drawKnobCap (g, kind, { 0.0f, 0.0f, 64.0f, 64.0f }, 20.0f, juce::degreesToRadians (degrees), 0, &strip); });
    return image.getPixelAt (40, 40).getRed(); // lower-right quarter: no marker
}

// Screen y grows downwards, hence centre.y - p.y, and x goes in as the first argument to measure
// from the vertical: a point straight to the right gives atan2 (d, 0) = 90 degrees. Results run
// from -180 to 180, so callers must fold differences.
float degreesOf (juce::Point<float> p, juce::Point<float> centre)
{
    // Clockwise from 12 o'clock.
    return juce::radiansToDegrees (std::atan2 (p.x - centre.x, centre.y - p.y));
}

// Centroid of the pixels whose red channel dominates.
juce::Point<float> redCentroid (const juce::Image& image)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 128 && c.getRed() > 150 && c.getGreen() < 80)
            {
                sx += x + 0.5;
                sy += y + 0.5;
                n += 1;
            }
        }
    // With no red pixel the result is a point outside the image, so the angle checks fail and
    // nothing is divided by zero.
    return n > 0 ? juce::Point<float> ((float) (sx / n), (float) (sy / n)) : juce::Point<float> (-1.0f, -1.0f);
}

// An 800 x 800 dial image: grey disc about the rotation centre with a red mark straight up.
juce::Image markedDial (bool stepped)
{
    juce::Image image (juce::Image::ARGB, 800, 800, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // drawKnobCap shifts the image by the same offsets, so this point, not the image's middle,
    // lands on the knob centre.
    const juce::Point<float> centre (400.0f - dialImageOffsetX * 800.0f, 400.0f - dialImageOffsetY * 800.0f);
    g.setColour (juce::Colours::grey);
    g.fillEllipse (juce::Rectangle<float> (600.0f, 600.0f).withCentre (centre));
    g.setColour (juce::Colours::red);
    g.fillEllipse (juce::Rectangle<float> (60.0f, 60.0f).withCentre (centre.translated (0.0f, stepped ? -200.0f : -250.0f)));
    return image;
}
} // namespace

TEST (FilmstripFrames, FrameLawPicksEndsMiddleAndClamps)
{
    const auto strip91 = indexedStrip (8, 91);
    const auto strip31 = indexedStrip (8, 31);

    struct Case
    {
        float degrees;
        int frame91, frame31;
    };
    // The 270 degrees from -135 to 135 spread over n - 1 steps and are rounded: 67.5 gives 202.5 /
    // 270 = 0.75, so 0.75 * 90 = 67.5 shows frame 68 and 0.75 * 30 = 22.5 shows frame 23. Angles
    // beyond the ends stay on the end frame.
    for (const auto& c : { Case { -135.0f, 0, 0 }, Case { 0.0f, 45, 15 }, Case { 135.0f, 90, 30 },
                           Case { 200.0f, 90, 30 }, Case { -400.0f, 0, 0 }, Case { 67.5f, 68, 23 } })
    {
        EXPECT_EQ (frameShownAt (1, strip91, c.degrees), c.frame91) << c.degrees;
        EXPECT_EQ (frameShownAt (17, strip31, c.degrees), c.frame31) << c.degrees;
    }
}

TEST (FilmstripFrames, HalfRangeOf75DegreesShowsMiddleFrames)
{
    EXPECT_EQ (filmstripFrameIndex (juce::degreesToRadians (-75.0f), 91), 20);
    EXPECT_EQ (filmstripFrameIndex (juce::degreesToRadians (75.0f), 91), 70);
    // NaN compares false with any number, so a plain clamp may let it through, and converting it
    // to an integer is undefined; it has to become frame 0 first. Infinity goes to the last frame
    // like any other large angle.
    EXPECT_EQ (filmstripFrameIndex (std::numeric_limits<float>::quiet_NaN(), 91), 0);
    EXPECT_EQ (filmstripFrameIndex (std::numeric_limits<float>::infinity(), 91), 90);
}

TEST (FilmstripFrames, FrameCountComesFromSquareFrames)
{
    // The dimensions alone count here, so the pixels stay uncleared. The count is height over
    // width; 50 x 10 would give 0 and is raised to 1.
    EXPECT_EQ (filmstripFrameCount (juce::Image (juce::Image::ARGB, 256, 23296, false)), 91);
    EXPECT_EQ (filmstripFrameCount (juce::Image (juce::Image::ARGB, 352, 10912, false)), 31);
    EXPECT_EQ (filmstripFrameCount (juce::Image (juce::Image::ARGB, 10, 50, false)), 5);
    EXPECT_EQ (filmstripFrameCount (juce::Image (juce::Image::ARGB, 50, 10, false)), 1);

    // A 5-frame strip spreads its frames over the same 270 degrees.
    const auto strip5 = indexedStrip (8, 5);
    EXPECT_EQ (frameShownAt (1, strip5, 0.0f), 2);
    EXPECT_EQ (frameShownAt (1, strip5, 135.0f), 4);
}

TEST (FilmstripFrames, FrameIsAnUprightSquareOfTheKindsSize)
{
    const auto strip = indexedStrip (16, 91);
    const juce::Rectangle<float> box (10.3f, 7.6f, 80.0f, 80.0f); // centre (50.3, 47.6)
    constexpr float s = 40.0f;

    struct Case
    {
        int kind;
        float factor;
    };
    for (const auto& c : { Case { 1, 1.556f }, Case { 9, 1.599f }, Case { 11, 1.4706f * 1.27f }, Case { 16, 1.4f } })
    {
        for (float degrees : { -135.0f, 30.0f, 90.0f })
        {
            const auto image = kittest::render (110, 110, [&] (juce::Graphics& g) { drawKnobCap (g, c.kind, box, s, juce::degreesToRadians (degrees), 0, &strip); });
            const auto d = s * c.factor;
            // Position and size are each rounded on their own. For kind 1, d = 40 * 1.556 = 62.24,
            // so the left edge is 50.3 - 31.12 = 19.18, the top is 47.6 - 31.12 = 16.48, and the
            // square sits at (19, 16) with side 62.
            const juce::Rectangle<int> expected ((int) std::lround (50.3f - d / 2), (int) std::lround (47.6f - d / 2),
                                                 (int) std::lround (d), (int) std::lround (d));
            EXPECT_EQ (kittest::changedBounds (image, juce::Colours::transparentBlack), expected) << c.kind << " " << degrees;

            // The marked quarter stays at the top left whatever the angle.
            EXPECT_EQ (image.getPixelAt (expected.getX() + 1, expected.getY() + 1).getBlue(), 255);
            EXPECT_EQ (image.getPixelAt (expected.getRight() - 2, expected.getBottom() - 2).getBlue(), 0);
        }
    }
}

TEST (FilmstripFrames, ArtIsOpaqueWhateverColourTheCallerLeftSet)
{
    const auto strip = indexedStrip (8, 91);
    juce::Image dial (juce::Image::ARGB, 80, 80, false);
    dial.clear (dial.getBounds(), juce::Colours::red);
    const auto image = kittest::render (64, 64, [&] (juce::Graphics& g) {
        // JUCE draws images with the opacity of the current colour, so art drawn without resetting
        // it would come out with an alpha of about 77 instead of 255.
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        drawKnobCap (g, 1, { 0, 0, 32, 64 }, 16.0f, 0.0f, 0, &strip);
        drawKnobBackLayer (g, 14, { 32, 0, 32, 64 }, 16.0f, &dial); });
    EXPECT_EQ (image.getPixelAt (16, 32).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (48, 32).getAlpha(), 255);
}

TEST (FilmstripFrames, ArtScaleResizesOnlyKinds11And12)
{
    const auto strip = indexedStrip (16, 91);
    const juce::Rectangle<float> box (0.0f, 0.0f, 100.0f, 100.0f);
    // 40 * 1.4365 = 57.46 gives 57, and a scale of 1.5 makes it 86.19, so 86. Kind 5 ignores the
    // scale: 40 * 1.526 = 61.04 gives 61. Kind 3 is no filmstrip kind, so its area is empty.
    EXPECT_EQ (filmstripFrameArea (12, box, 40.0f, 1.0f).getWidth(), (int) std::lround (40.0f * 1.4365f));
    EXPECT_EQ (filmstripFrameArea (12, box, 40.0f, 1.5f).getWidth(), (int) std::lround (40.0f * 1.4365f * 1.5f));
    EXPECT_EQ (filmstripFrameArea (5, box, 40.0f, 1.5f).getWidth(), (int) std::lround (40.0f * 1.526f));
    EXPECT_TRUE (filmstripFrameArea (3, box, 40.0f, 1.0f).isEmpty());
}

TEST (FilmstripFrames, EmptyArtAndUnknownKindsDrawNothing)
{
    const juce::Image empty;
    const auto strip = indexedStrip (8, 91);
    for (int kind : { -1, 8, 18, 99 })
    {
        const auto image = kittest::render (64, 64, [&] (juce::Graphics& g) {
            drawKnobBackLayer (g, kind, { 0, 0, 64, 64 }, 30.0f, &strip);
            drawKnobCap (g, kind, { 0, 0, 64, 64 }, 30.0f, 0.0f, 0, &strip);
            drawKnobTopLayer (g, kind, { 0, 0, 64, 64 }, 30.0f, &strip, true); });
        EXPECT_EQ (kittest::countDiffering (image, juce::Colours::transparentBlack), 0) << kind;
    }
    // Here the kinds are known and the art is missing, either as an invalid image or as a null
    // pointer. One shared canvas is enough, as a pixel from any of the calls fails the count.
    const auto image = kittest::render (64, 64, [&] (juce::Graphics& g) {
        drawKnobCap (g, 1, { 0, 0, 64, 64 }, 30.0f, 0.0f, 0, &empty);
        drawKnobCap (g, 7, { 0, 0, 64, 64 }, 30.0f, 0.0f, 0, nullptr);
        drawKnobCap (g, 14, { 0, 0, 64, 64 }, 30.0f, 0.0f, 0, &empty); });
    EXPECT_EQ (kittest::countDiffering (image, juce::Colours::transparentBlack), 0);
}

TEST (DialKinds, DialLawEndsAndCentre)
{
    // The law maps -135 to 135 degrees onto 0 to 10 and turns the dial by (value - 4.22) * 30.24.
    // The middle, 5, gives 0.78 * 30.24 = 23.59 degrees, so a dial at mid value does not stand
    // upright; the whole range turns it by 302.4 degrees.
    EXPECT_NEAR (dialAngleDegrees (juce::degreesToRadians (-135.0f)), -4.22f * 30.24f, 1.0e-3f); // -127.6
    EXPECT_NEAR (dialAngleDegrees (juce::degreesToRadians (135.0f)), 5.78f * 30.24f, 1.0e-3f);   // +174.8
    EXPECT_NEAR (dialAngleDegrees (0.0f), (5.0f - 4.22f) * 30.24f, 1.0e-3f);
}

TEST (DialKinds, Kind14TurnsItsDialByTheDialLawAboutTheKnobCentre)
{
    const auto dial = markedDial (false);
    const juce::Rectangle<float> box (100.0f, 100.0f, 200.0f, 200.0f);
    constexpr float s = 200.0f;
    const auto area = dialImageArea (box, s, false);
    EXPECT_NEAR (area.getWidth(), 1.5648f * s, 1.0e-3f);
    EXPECT_NEAR (area.getX(), 200.0f - area.getWidth() / 2 + 0.0003f * area.getWidth(), 1.0e-3f);
    EXPECT_NEAR (area.getY(), 200.0f - area.getWidth() / 2 + 0.0107f * area.getWidth(), 1.0e-3f);

    for (float degrees : { -135.0f, 0.0f, 135.0f })
    {
        const auto image = kittest::render (400, 400, [&] (juce::Graphics& g) { drawKnobCap (g, 14, box, s, juce::degreesToRadians (degrees), 0, &dial); });
        const auto mark = redCentroid (image);
        const auto expected = dialAngleDegrees (juce::degreesToRadians (degrees));
        auto diff = degreesOf (mark, { 200.0f, 200.0f }) - expected;
        // Angles near 180 can be read on the other side of the wrap: -179.8 against 179.8 differs
        // by -359.6, which the remainder folds to 0.4. At 135 degrees the dial stands at 174.8,
        // close to that point.
        diff = std::remainder (diff, 360.0f);
        EXPECT_NEAR (diff, 0.0f, 0.5f) << degrees;
        // The mark keeps its distance from the knob centre: the image turns about it.
        EXPECT_NEAR (mark.getDistanceFrom ({ 200.0f, 200.0f }), 250.0f / 800.0f * area.getWidth(), 1.0f) << degrees;
    }
}

TEST (DialKinds, Kind15TurnsItsCap727DegreesAheadOfTheValue)
{
    const auto cap = markedDial (true);
    const juce::Rectangle<float> box (100.0f, 100.0f, 200.0f, 200.0f);
    for (float degrees : { -135.0f, -30.0f, 90.0f })
    {
        const auto image = kittest::render (400, 400, [&] (juce::Graphics& g) { drawKnobCap (g, 15, box, 200.0f, juce::degreesToRadians (degrees), 0, &cap); });
        // Unlike kind 14, this cap follows the value one to one with a fixed lead: -30 puts the
        // mark at -22.73 degrees.
        const auto diff = std::remainder (degreesOf (redCentroid (image), { 200.0f, 200.0f }) - (degrees + 7.27f), 360.0f);
        EXPECT_NEAR (diff, 0.0f, 0.5f) << degrees;
    }
}

TEST (DialKinds, FingerHolesFollowTheDialAndTheUpperLeftHoleIsLightest)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 400.0f, 400.0f);
    constexpr float s = 300.0f;
    for (float degrees : { -135.0f, 135.0f })
    {
        const auto a = juce::degreesToRadians (degrees);
        const auto image = kittest::render (
            400, 400, [&] (juce::Graphics& g) { drawKnobPointerOverlay (g, box, s, a); },
            juce::Colours::black);
        const auto theta = dialAngleDegrees (a);
        float bestLevel = -1.0f, bestPhi = 0.0f;
        for (int i = 0; i < 6; ++i)
        {
            // phi runs anticlockwise from 3 o'clock while theta runs clockwise, hence the minus.
            // At -135 degrees theta is -127.61, so hole 0 stands at 120.1.
            const auto phi = 60.0f * (float) i - 7.5f - theta;
            const auto r = juce::degreesToRadians (phi);
            const auto hx = 200.0f + 0.3642f * s * std::cos (r), hy = 200.0f - 0.3642f * s * std::sin (r);
            const auto level = image.getPixelAt ((int) hx, (int) hy).getBrightness();
            EXPECT_GT (level, 0.15f) << "hole " << i << " missing at " << degrees;
            if (level > bestLevel)
            {
                bestLevel = level;
                bestPhi = phi;
            }
        }
        // The holes are 60 degrees apart, so at either dial position one of them is within 30 of
        // 130.6, and that one must be the lightest.
        EXPECT_LT (std::abs (std::remainder (bestPhi - 130.6f, 360.0f)), 30.0f) << degrees;
    }
}

TEST (DialKinds, IndexMarkOnlyWhenAsked)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 200.0f, 200.0f);
    // A null image leaves the index mark as the only thing this layer can draw.
    const auto with = kittest::render (200, 200, [&] (juce::Graphics& g) { drawKnobTopLayer (g, 14, box, 100.0f, nullptr, true); });
    const auto without = kittest::render (200, 200, [&] (juce::Graphics& g) { drawKnobTopLayer (g, 14, box, 100.0f, nullptr, false); });
    EXPECT_EQ (kittest::countDiffering (without, juce::Colours::transparentBlack), 0);
    const auto bounds = kittest::changedBounds (with, juce::Colours::transparentBlack);
    EXPECT_NEAR (bounds.getY(), 100 - 77, 1); // top edge at -0.768 s
    EXPECT_NEAR (bounds.getCentreX(), 100, 1);
    EXPECT_GE (bounds.getWidth(), 4); // 3.6 px plus the offset highlight
}
