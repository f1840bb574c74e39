/*
 * Renders a knob design into a vertical strip with one frame for each rotation step.
 * paintKnobStrip works out the knob size and each frame's angle, and paintKnob builds the knob
 * from back to front: shadows, skirt, body, face, pointer. Ridges, flutes and lines are drawn in a
 * rotated context, while shadows, gradients and the face are not, so the light appears fixed as
 * the knob turns. Sizes come from KnobDesign in units of the knob size, but some edge widths are
 * plain pixels.
 */
#include "KnobStripPainter.h"

#include "ClearColours.h"

#include "skin/KnobKindTable.h"
#include "skin/KnobPaintHelpers.h"
#include "skin/KnobPrimitives.h"

namespace artgen
{
using namespace brovane::knobpaint;

namespace
{

// Turns the drawing about the knob centre for as long as the object lives, then restores the state
// saved in the constructor. Anything that must not turn has to be drawn outside its scope.
struct Rotated
{
    Rotated (juce::Graphics& gr, const KnobFrame& k, float angle)
        : g (gr)
    {
        g.saveState();
        g.addTransform (juce::AffineTransform::rotation (angle, k.cx, k.cy));
    }
    ~Rotated() { g.restoreState(); }
    juce::Graphics& g;
};

// Narrows the current clip to the band between two ellipses by even-odd filling. It saves nothing
// itself, so the caller has to save the state first and restore it later.
void ringClip (juce::Graphics& g, juce::Rectangle<float> outer, juce::Rectangle<float> inner)
{
    juce::Path ring;
    ring.addEllipse (outer);
    ring.addEllipse (inner);
    ring.setUsingNonZeroWinding (false);
    g.reduceClipRegion (ring);
}

// d is the widest diameter of the knob. The gradient radius 0.56 d is half the 1.12 d disc, so the
// soft shadow reaches full transparency exactly at its edge and shows no rim.
void shadows (juce::Graphics& g, const KnobFrame& k, float d)
{
    // Soft cast shadow down and to the right, then a tight contact shadow.
    fillEllipse (g, k.disc (d * 1.12f, 0.03f, 0.07f),
                 radial (k.at (0.03f, 0.07f), 0.56f * d * k.s, { { 0.0, black (150) }, { 0.62, black (90) }, { 1.0, clear } }));
    fillEllipse (g, k.disc (d * 1.02f, 0.0f, 0.025f), black (120));
}

void skirt (juce::Graphics& g, const KnobFrame& k, const KnobDesign& d, float angle)
{
    const auto sk = k.disc (d.skirtD);
    fillEllipse (g, sk, radial (k.at (-0.14f, -0.3f), 0.75f * d.skirtD * k.s, { { 0.0, argb (d.skirtLight) }, { 1.0, argb (d.skirtDark) } }));

    if (d.skirtRidges > 0)
    {
        g.saveState();
        ringClip (g, sk, k.disc (d.skirtD * 0.93f));
        Rotated r (g, k, angle);
        // With 72 ridges a step is 5 degrees; the dark ticks follow the light ones by 2.5.
        const auto step = 360.0f / (float) d.skirtRidges;
        brovane::drawTickRing (g, sk, 0.0f, step, step * 0.45f, white (30));
        brovane::drawTickRing (g, sk, step * 0.5f, step, step * 0.4f, black (110));
        // Pops the state saved by Rotated; its destructor at the closing brace then pops the one
        // saved before ringClip. The two saves balance only there, so nothing should be drawn in
        // between.
        g.restoreState();
    }

    {
        ScopedEllipseClip clip (g, sk);
        // The skirt's sloped top: lit above, in shade below.
        g.setGradientFill (linear (k.at (0.0f, -0.5f * d.skirtD), k.at (0.0f, 0.5f * d.skirtD),
                                   { { 0.0, white (60) }, { 0.35, clearWhite }, { 0.7, black (40) }, { 1.0, black (120) } }));
        g.fillRect (sk);
    }

    // Zero width means no line, as for kind 12, whose mark is a dot on the face.
    if (d.skirtLineWidth > 0.0f)
    {
        Rotated r (g, k, angle);
        // The lower limit keeps the line visible when the knob is small.
        const auto w = std::max (d.skirtLineWidth * k.s, 1.5f);
        // Stands straight up from the centre before rotation, its top at the outer radius. For
        // kind 5 it covers 0.36 to 0.49 s.
        const juce::Rectangle<float> line (k.cx - w * 0.5f, k.y (-d.skirtLineOuter), w, (d.skirtLineOuter - d.skirtLineInner) * k.s);
        g.setColour (black (120));
        g.fillRoundedRectangle (line.expanded (0.8f), w * 0.4f);
        g.setColour (argb (d.skirtLineColour));
        g.fillRoundedRectangle (line, w * 0.4f);
    }

    outline (g, sk, black (170), 1.0f);
    outline (g, sk.reduced (1.2f), white (24), 1.0f);
}

void body (juce::Graphics& g, const KnobFrame& k, const KnobDesign& d, float angle)
{
    const auto b = k.disc (d.bodyD);
    fillEllipse (g, b, radial (k.at (-0.1f, -0.22f), 0.72f * d.bodyD * k.s, { { 0.0, argb (d.bodyLight) }, { 0.55, argb (d.bodyLight).interpolatedWith (argb (d.bodyDark), 0.6f) }, { 1.0, argb (d.bodyDark) } }));

    if (d.flutes > 0 || d.knurlRidges > 0)
    {
        g.saveState();
        // Leaves the disc inside gripInnerD smooth, which shows as a plain collar wherever the
        // face is smaller than that.
        ringClip (g, b, k.disc (d.gripInnerD));
        Rotated r (g, k, angle);
        if (d.flutes > 0)
        {
            // Each flute is a light flank, a narrow bright edge and a dark hollow. With 12 flutes
            // a step is 30 degrees: the offsets are 0, 10.2 and 12.6 degrees and the widths 10.2,
            // 2.4 and 13.8.
            const auto step = 360.0f / (float) d.flutes;
            brovane::drawTickRing (g, b, 0.0f, step, step * 0.34f, white (34));
            brovane::drawTickRing (g, b, step * 0.42f, step, step * 0.46f, black (150));
            brovane::drawTickRing (g, b, step * 0.34f, step, step * 0.08f, white (70));
        }
        if (d.knurlRidges > 0)
        {
            const auto step = 360.0f / (float) d.knurlRidges;
            brovane::drawTickRing (g, b, 0.0f, step, step * 0.4f, white (46));
            brovane::drawTickRing (g, b, step * 0.5f, step, step * 0.4f, black (120));
        }
        // Ends the rotation first; the clip goes when r is destroyed at the closing brace, as in
        // skirt.
        g.restoreState();
    }

    // Comes after the grip relief so that the light lies over flutes and knurls alike, and without
    // rotation so that it stays in place from frame to frame.
    ScopedEllipseClip clip (g, b);
    // Fixed light from the upper left across the turning grip.
    g.setGradientFill (linear (k.at (-0.35f * d.bodyD, -0.5f * d.bodyD), k.at (0.35f * d.bodyD, 0.5f * d.bodyD),
                               { { 0.0, white (70) }, { 0.4, clearWhite }, { 0.75, black (70) }, { 1.0, black (150) } }));
    g.fillRect (b);
}

// Takes no angle, so the face is identical in each frame of a strip and only the pointer drawn
// over it shows movement.
void face (juce::Graphics& g, const KnobFrame& k, const KnobDesign& d)
{
    const auto f = k.disc (d.faceD);
    // The face stands off the grip: a thin shadow ring below it.
    fillEllipse (g, f.translated (0.0f, 0.012f * k.s).expanded (1.2f), black (130));

    switch (d.face)
    {
        case FaceMaterial::gloss:
            fillEllipse (g, f, radial (k.at (-0.06f, -0.16f), 0.62f * d.faceD * k.s, { { 0.0, argb (d.faceLight) }, { 1.0, argb (d.faceDark) } }));
            fillEllipse (g, k.ellipse (0.62f * d.faceD, 0.40f * d.faceD, -0.08f * d.faceD, -0.22f * d.faceD),
                         radial (k.at (-0.08f * d.faceD, -0.22f * d.faceD), 0.34f * d.faceD * k.s,
                                 { { 0.0, white (90) }, { 0.5, white (30) }, { 1.0, clearWhite } }));
            break;

        case FaceMaterial::warmMetal:
        case FaceMaterial::coolMetal:
            // The metal faces take their colour from a sheen table and ignore faceLight and
            // faceDark, which are 0 in those designs.
            brovane::drawConicSheen (g, f, d.face == FaceMaterial::warmMetal ? brovane::warmSheenTable : brovane::coolSheenTable);
            // Machined rings catch the light.
            for (float r = 0.2f; r < 0.98f; r += 0.13f)
                outline (g, k.disc (d.faceD * r), white (14), 1.0f);
            fillEllipse (g, f, radial (k.at (-0.1f * d.faceD, -0.18f * d.faceD), 0.45f * d.faceD * k.s, { { 0.0, white (80) }, { 1.0, clearWhite } }));
            break;
    }

    // Cuts the two edge strips to the round outline of the face.
    ScopedEllipseClip clip (g, f);
    topStrip (g, f, 1.2f, white (110));
    bottomStrip (g, f, 1.5f, black (120));
}

void pointer (juce::Graphics& g, const KnobFrame& k, const KnobDesign& d, float angle)
{
    if (d.pointer == PointerStyle::none)
        return;

    Rotated r (g, k, angle);
    const auto w = std::max (d.pointerWidth * k.s, 1.6f);

    if (d.pointer == PointerStyle::dot)
    {
        // For a dot, pointerInner is the distance of its centre from the axis and pointerWidth its
        // diameter; pointerOuter is not read. Kind 12 gets a dot 0.08 s wide at 0.22 s.
        const juce::Rectangle<float> dot (k.cx - w * 0.5f, k.y (-d.pointerInner) - w * 0.5f, w, w);
        fillEllipse (g, dot.expanded (0.9f), black (140));
        fillEllipse (g, dot, radial ({ dot.getX() + 0.4f * w, dot.getY() + 0.32f * w }, 0.9f * w, { { 0.0, argb (d.pointerColour).brighter (0.3f) }, { 1.0, argb (d.pointerColour).darker (0.4f) } }));
        return;
    }

    const juce::Rectangle<float> line (k.cx - w * 0.5f, k.y (-d.pointerOuter), w, (d.pointerOuter - d.pointerInner) * k.s);
    if (d.pointer == PointerStyle::groove)
    {
        g.setColour (white (90));
        // The pale copy goes down first and peeks out around the dark groove. Its shift is made in
        // rotated coordinates, so the lit edge travels with the pointer.
        g.fillRoundedRectangle (line.translated (0.0f, 0.9f).expanded (0.4f), w * 0.5f);
        g.setColour (argb (d.pointerColour));
        g.fillRoundedRectangle (line, w * 0.5f);
        return;
    }

    g.setColour (black (130));
    g.fillRoundedRectangle (line.expanded (0.8f), w * 0.5f);
    g.setGradientFill (linear (line.getTopLeft(), line.getBottomLeft(),
                               { { 0.0, argb (d.pointerColour) }, { 1.0, argb (d.pointerColour).darker (0.12f) } }));
    g.fillRoundedRectangle (line, w * 0.5f);
}
} // namespace

// Inverts the drawing scale: a frame is the knob size times the kind's factor, so a 256-pixel
// frame at a factor of 1.25 would hold a knob of 204.8. Kinds 11 and 12 carry an additional scale.
// The kind indexes the table directly and must lie within it.
float knobSizeInFrame (const KnobDesign& design)
{
    auto factor = brovane::filmstripDrawFactors[(size_t) design.kind];
    if (design.kind == 11 || design.kind == 12)
        factor *= brovane::defaultKnobArtScale;
    return (float) design.frameSize / factor;
}

// Spreads the frames evenly over 270 degrees with both ends included: 91 frames give 3 degrees a
// step, with frame 45 upright, and 31 give 9. A single frame would point straight up, which also
// avoids dividing by zero.
float frameAngle (int k, int frames)
{
    const auto t = frames > 1 ? (float) k / (float) (frames - 1) : 0.5f;
    return juce::degreesToRadians (-135.0f + 270.0f * t);
}

void paintKnob (juce::Graphics& g, const KnobDesign& d, juce::Rectangle<float> box, float s, float angle)
{
    const KnobFrame k (box, s);
    // The wider of skirt and body throws the shadow; skirtD is 0 for knobs without a skirt.
    shadows (g, k, std::max (d.skirtD, d.bodyD));
    if (d.skirtD > 0.0f)
        skirt (g, k, d, angle);
    body (g, k, d, angle);
    face (g, k, d);
    pointer (g, k, d, angle);
    // Drawn last so that the body's edge stays crisp over the layers before it.
    outline (g, k.disc (d.bodyD), black (160), 1.0f);
}

juce::Image paintKnobStrip (const KnobDesign& d)
{
    const auto side = d.frameSize;
    juce::Image strip (juce::Image::ARGB, side, side * d.frames, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    const auto s = knobSizeInFrame (d);

    for (int f = 0; f < d.frames; ++f)
    {
        const juce::Rectangle<float> box (0.0f, (float) (f * side), (float) side, (float) side);
        g.saveState();
        // Keeps a frame's soft shadow, which reaches 0.63 s below the centre for a knob of
        // diameter 1.0, from spilling into the next frame.
        g.reduceClipRegion (box.toNearestInt());
        paintKnob (g, d, box, s, frameAngle (f, d.frames));
        g.restoreState();
    }
    return strip;
}
} // namespace artgen
