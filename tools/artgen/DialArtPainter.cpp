/*
 * Paints the layers of the dial knobs and a still backdrop knob as square images on a transparent
 * ground. The dial painters take their centre from dialKnobBox through dialFor and give sizes as
 * fractions of the image side, so the art scales with the requested size. Within a picture, later
 * fills cover earlier ones, so the order of the calls is part of the design. Light that must stay
 * still while the dial turns belongs in the back and top pictures, since a cap picture is rotated
 * as a whole.
 */
#include "DialArtPainter.h"

#include "ClearColours.h"

#include "skin/KnobKindTable.h"
#include "skin/KnobPaintHelpers.h"
#include "skin/KnobPrimitives.h"
#include "skin/KnobRendering.h"
#include "skin/Typefaces.h"

namespace artgen
{
using namespace brovane::knobpaint;

namespace
{

// Radii of the dial art, as fractions of the image side (the same for kinds 14 and 15,
// whose back and top images are shared).
constexpr float wellR = 0.402f;
constexpr float flangeR = 0.468f;
// Slightly less than wellR, so a dark gap of 0.006 of the side stays visible around the turning
// dial.
constexpr float dialR = 0.396f;
// Keeps the ticks inside the knurled rim, whose inner edge is at 0.396 - 0.018 = 0.378.
constexpr float scaleOuterR = 0.372f;
// Radius of the numerals' centres. Their boxes are 0.06 high and so reach in to 0.288, clear of
// the hub edge at 0.272.
constexpr float numeralR = 0.318f;
constexpr float hubR = 0.272f;
constexpr float centreCapR = 0.085f;

juce::Image blank (int size)
{
    // The image is cleared on creation, so whatever a painter leaves untouched stays transparent.
    // The software type keeps the pixels in ordinary memory and draws with JUCE's own renderer
    // instead of the platform's.
    return juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
}

// Geometry in image pixels about the dial's rotation centre.
struct Dial
{
    float cx, cy, side;
    // Takes a radius, unlike KnobFrame::disc, which takes a diameter. With side 1000 and the
    // centre at 500, r = 0.4 gives a disc from 100 to 900.
    juce::Rectangle<float> disc (float r, float dx = 0.0f, float dy = 0.0f) const
    {
        return { cx + dx * side - r * side, cy + dy * side - r * side, 2.0f * r * side, 2.0f * r * side };
    }
    juce::Point<float> at (float dx, float dy) const { return { cx + dx * side, cy + dy * side }; }
};

// Only the centre of the knob box is used and the knob size is dropped. The centre does not depend
// on stepped, so both dial kinds turn about the same point of the image.
Dial dialFor (int size, bool stepped)
{
    float s = 0.0f;
    const auto box = dialKnobBox (size, stepped, s);
    return { box.getCentreX(), box.getCentreY(), (float) size };
}

// Angles run clockwise from twelve o'clock: y grows downwards, hence the minus on the cosine, and
// 90 degrees points right. The radii are fractions of the side, but width is in pixels.
void strokeRadial (juce::Graphics& g, const Dial& d, float degrees, float r0, float r1, float width)
{
    const auto a = juce::degreesToRadians (degrees);
    const auto sx = std::sin (a), cy = -std::cos (a);
    g.drawLine ({ d.cx + sx * r0 * d.side, d.cy + cy * r0 * d.side, d.cx + sx * r1 * d.side, d.cy + cy * r1 * d.side }, width);
}
} // namespace

// Works backwards from the image to the knob: the picture is dialImageScale times as wide as the
// knob, and more by steppedDialScale for the stepped kind, so dividing gives the knob size. The
// offsets are fractions of the image side and are subtracted, so an offset of 0.01 at size 1000
// puts the centre at 490.
juce::Rectangle<float> dialKnobBox (int size, bool stepped, float& knobSize)
{
    const auto f = (float) size;
    knobSize = f / (brovane::dialImageScale * (stepped ? brovane::steppedDialScale : 1.0f));
    const auto cx = f * 0.5f - brovane::dialImageOffsetX * f;
    const auto cy = f * 0.5f - brovane::dialImageOffsetY * f;
    return { cx - knobSize * 0.5f, cy - knobSize * 0.5f, knobSize, knobSize };
}

juce::Image paintDialBack (int size)
{
    auto image = blank (size);
    juce::Graphics g (image);
    const auto d = dialFor (size, false);

    // Cast shadow of the whole assembly onto the plate.
    fillEllipse (g, d.disc (flangeR + 0.03f, 0.012f, 0.03f),
                 radial (d.at (0.012f, 0.03f), (flangeR + 0.03f) * d.side, { { 0.0, black (170) }, { 0.86, black (120) }, { 1.0, clear } }));

    // Satin flange around the well.
    const auto flange = d.disc (flangeR);
    brovane::drawConicSheen (g, flange, brovane::coolSheenTable);
    // Tones the sheen down, most strongly towards the middle. The well covers that part later, so
    // only the ring from 0.402 to 0.468 remains in view.
    fillEllipse (g, flange, radial (d.at (0.0f, 0.0f), flangeR * d.side, { { 0.0, black (120) }, { 0.8, black (70) }, { 1.0, black (20) } }));
    {
        ScopedEllipseClip clip (g, flange);
        g.setGradientFill (linear (d.at (0.0f, -flangeR), d.at (0.0f, flangeR), { { 0.0, white (60) }, { 0.5, clearWhite }, { 1.0, black (90) } }));
        g.fillRect (flange);
    }
    outline (g, flange, black (180), 2.0f);

    // The recessed well the dial turns in.
    const auto well = d.disc (wellR);
    // The gradient centre sits below the well's centre, so the upper lip lies beyond the last stop
    // and looks shaded by the edge above it.
    fillEllipse (g, well, radial (d.at (0.0f, 0.05f), wellR * d.side, { { 0.0, argb (0xff1c1c1e) }, { 0.8, argb (0xff0c0c0d) }, { 1.0, argb (0xff040405) } }));
    outline (g, well.expanded (1.5f), white (50), 1.5f);
    return image;
}

juce::Image paintDialCap (int size)
{
    auto image = blank (size);
    juce::Graphics g (image);
    const auto d = dialFor (size, false);

    const auto dial = d.disc (dialR);
    fillEllipse (g, dial.translated (0.0f, 0.006f * d.side).expanded (2.0f), black (150));
    fillEllipse (g, dial, radial (d.at (-0.08f, -0.14f), dialR * 1.7f * d.side, { { 0.0, argb (0xff2b2b2e) }, { 0.6, argb (0xff161618) }, { 1.0, argb (0xff0a0a0b) } }));

    // Knurled rim.
    {
        g.saveState();
        juce::Path ring;
        ring.addEllipse (dial);
        ring.addEllipse (d.disc (dialR - 0.018f));
        // Even-odd filling leaves the area between the two ellipses, so the ticks cannot run into
        // the scale.
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        brovane::drawTickRing (g, dial, 0.0f, 3.0f, 1.2f, white (40));
        // Starts half a step after the light ticks, so light and dark alternate; 3 degrees a step
        // makes 120 pairs.
        brovane::drawTickRing (g, dial, 1.5f, 3.0f, 1.2f, black (140));
        g.restoreState();
    }

    // Scale: numeral n sits where the dial law brings it under the index mark.
    g.setColour (argb (0xfff4f4f4));
    for (int half = 0; half <= 20; ++half)
    {
        const auto n = (float) half * 0.5f;
        // Numeral 0 lands at about 127.6 degrees, 4.22 would be straight up and 10 lands at about
        // -174.8. Higher numbers lie anticlockwise, so turning the dial clockwise brings them to
        // the top. The numeral loop below uses the same formula and must change with this one.
        const auto deg = (4.22f - n) * 30.24f;
        const bool major = (half % 2) == 0;
        strokeRadial (g, d, deg, major ? scaleOuterR - 0.03f : scaleOuterR - 0.016f, scaleOuterR, major ? 0.0052f * d.side : 0.0034f * d.side);
    }

    g.setFont (brovane::getFont (0.052f * d.side / 1.22f, 700));
    for (int n = 0; n <= 10; ++n)
    {
        const auto deg = (4.22f - (float) n) * 30.24f;
        g.saveState();
        // Each numeral is laid out upright at the top and carried round by the rotation, with its
        // foot towards the centre. Without the save and restore in each pass, the rotations would
        // add up.
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (deg), d.cx, d.cy));
        const auto w = 0.1f * d.side, h = 0.06f * d.side;
        g.drawText (juce::String (n), juce::Rectangle<float> (d.cx - w * 0.5f, d.cy - numeralR * d.side - h * 0.5f, w, h),
                    juce::Justification::centred, false);
        g.restoreState();
    }

    // Raised hub that carries the finger holes.
    const auto hub = d.disc (hubR);
    fillEllipse (g, hub.translated (0.0f, 0.004f * d.side).expanded (2.0f), black (160));
    fillEllipse (g, hub, radial (d.at (-0.05f, -0.1f), hubR * 1.6f * d.side, { { 0.0, argb (0xff3a3a3e) }, { 0.5, argb (0xff222225) }, { 1.0, argb (0xff111113) } }));
    // Faint turning marks: 13 circles from 0.05 to 0.266, the last one just inside the hub edge.
    for (float r = 0.05f; r < hubR; r += 0.018f)
        outline (g, d.disc (r), white (9), 1.0f);
    outline (g, hub, white (40), 1.5f);
    outline (g, dial, black (200), 2.0f);
    return image;
}

juce::Image paintSteppedDialCap (int size)
{
    auto image = blank (size);
    juce::Graphics g (image);
    const auto d = dialFor (size, true);
    // Smaller than dialR, so some of the shared back picture stays visible around this cap.
    constexpr float capR = 0.3f;

    const auto cap = d.disc (capR);
    fillEllipse (g, cap.translated (0.006f * d.side, 0.014f * d.side).expanded (3.0f),
                 radial (d.at (0.006f, 0.014f), capR * 1.1f * d.side, { { 0.0, black (190) }, { 0.85, black (120) }, { 1.0, clear } }));
    fillEllipse (g, cap, radial (d.at (-0.06f, -0.12f), capR * 1.7f * d.side, { { 0.0, argb (0xff36363a) }, { 0.6, argb (0xff18181a) }, { 1.0, argb (0xff09090a) } }));
    {
        g.saveState();
        juce::Path ring;
        ring.addEllipse (cap);
        ring.addEllipse (d.disc (capR - 0.03f));
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        brovane::drawTickRing (g, cap, 0.0f, 7.5f, 3.0f, white (36));
        brovane::drawTickRing (g, cap, 3.75f, 7.5f, 3.0f, black (150));
        g.restoreState();
    }

    // The bar pointer, drawn 7.27 degrees behind so the turned image points at the value.
    g.saveState();
    g.addTransform (juce::AffineTransform::rotation (-brovane::steppedCapExtraRadians, d.cx, d.cy));
    const auto w = 0.026f * d.side;
    // Runs from radius 0.265 in to 0.07, which keeps the outer end just inside the knurled ring
    // that begins at 0.27.
    const juce::Rectangle<float> bar (d.cx - w * 0.5f, d.cy - (capR - 0.035f) * d.side, w, (capR - 0.035f - 0.07f) * d.side);
    g.setColour (black (150));
    g.fillRoundedRectangle (bar.expanded (1.5f), w * 0.4f);
    g.setColour (argb (0xfff2f2f0));
    g.fillRoundedRectangle (bar, w * 0.4f);
    g.restoreState();

    outline (g, d.disc (capR - 0.03f), white (30), 1.5f);
    outline (g, cap, black (200), 2.0f);
    return image;
}

juce::Image paintDialTop (int size)
{
    auto image = blank (size);
    juce::Graphics g (image);
    const auto d = dialFor (size, false);

    // Light falling on the flange and a faint glaze over the dial; the middle stays clear
    // for the turning art and the finger holes.
    const auto flange = d.disc (flangeR);
    {
        g.saveState();
        juce::Path ring;
        ring.addEllipse (flange);
        ring.addEllipse (d.disc (wellR));
        ring.setUsingNonZeroWinding (false);
        // Confines the highlight to the flange ring; the dial gets its own weaker glaze below.
        g.reduceClipRegion (ring);
        fillEllipse (g, flange, radial (d.at (-0.2f, -0.3f), 0.4f * d.side, { { 0.0, white (110) }, { 1.0, clearWhite } }));
        g.restoreState();
    }

    fillEllipse (g, d.disc (dialR), radial (d.at (-0.12f, -0.2f), 0.3f * d.side, { { 0.0, white (34) }, { 1.0, clearWhite } }));
    // Leaves the dial untouched out to 0.86 of its radius, about 0.341 of the side, and darkens
    // from there to the edge.
    fillEllipse (g, d.disc (dialR), radial (d.at (0.0f, 0.0f), dialR * d.side, { { 0.0, clear }, { 0.86, clear }, { 1.0, black (70) } }));

    // Fixed chrome centre cap.
    const auto c = d.disc (centreCapR);
    fillEllipse (g, c.translated (0.0f, 0.006f * d.side).expanded (2.0f), black (150));
    // The sheen is painted here and not on the turning cap, so its reflections hold still while
    // the dial moves.
    brovane::drawConicSheen (g, c, brovane::coolSheenTable);
    fillEllipse (g, c, radial (d.at (-0.025f, -0.035f), centreCapR * d.side, { { 0.0, white (170) }, { 1.0, clearWhite } }));
    outline (g, c, black (120), 1.5f);
    return image;
}

juce::Image paintKnobBackdrop (int size)
{
    auto image = blank (size);
    juce::Graphics g (image);
    const auto side = (float) size;
    const auto s = side / brovane::backdropScale;
    // Places the knob off the image centre, at the point given by the backdropCentre constants,
    // with s as the unit for the sizes below.
    const juce::Rectangle<float> box (brovane::backdropCentreX * side - s * 0.5f, brovane::backdropCentreY * side - s * 0.5f, s, s);
    const KnobFrame k (box, s);

    // A still aluminium knob: the kind-6 ring shading falls on its grip (0.84 s to 0.504 s).
    fillEllipse (g, k.disc (0.95f, 0.02f, 0.06f), radial (k.at (0.02f, 0.06f), 0.48f * s, { { 0.0, black (170) }, { 0.7, black (100) }, { 1.0, clear } }));
    const auto grip = k.disc (0.84f);
    fillEllipse (g, grip, radial (k.at (-0.1f, -0.2f), 0.6f * s, { { 0.0, argb (0xffd4d4d6) }, { 0.6, argb (0xff9a9a9e) }, { 1.0, argb (0xff5e5e62) } }));
    {
        // Clipping to the whole grip is enough, because the face drawn afterwards covers the
        // middle of the tick pattern.
        ScopedEllipseClip clip (g, grip);
        brovane::drawTickRing (g, grip, 0.0f, 4.0f, 1.6f, white (50));
        brovane::drawTickRing (g, grip, 2.0f, 4.0f, 1.6f, black (90));
    }
    outline (g, grip, black (170), 2.0f);

    const auto faceArea = k.disc (0.504f);
    fillEllipse (g, faceArea.translated (0.0f, 0.01f * s).expanded (2.0f), black (140));
    brovane::drawConicSheen (g, faceArea, brovane::warmSheenTable);
    // These are diameters: seven rings from 0.1 to 0.46, all inside the 0.504 face.
    for (float r = 0.1f; r < 0.5f; r += 0.06f)
        outline (g, k.disc (r), white (12), 1.0f);
    outline (g, faceArea, black (130), 1.5f);
    return image;
}
} // namespace artgen
