/*
 * Draws kinds 0, 3, 4, 6, 10 and 13 entirely from gradients, ellipses and tick rings. Each kind is
 * split into functions for back, cap and top, and the three dispatchers at the end build a
 * KnobFrame and pick one by number. The cap is painted in a context the caller has already
 * rotated, while back and top are painted unrotated, so shadows and highlights stay put as the
 * ribs and pointers turn beneath them. Within a function the order of fills is the stacking order.
 * Sizes are mostly fractions of s, with pixel minimums for fine details.
 */
#include "skin/ProceduralKnobs.h"

#include "skin/KnobPaintHelpers.h"
#include "skin/KnobPrimitives.h"

namespace brovane
{
using namespace knobpaint;

namespace
{
// Both are fully transparent. Highlights fade to clearWhite and shadows to clear, so only the
// opacity changes along such a fade and not the hue.
const juce::Colour clear { 0x00000000u };
const juce::Colour clearWhite { 0x00ffffffu };

//==============================================================================
// Kind 0: dark skirt with a fine knurled ring and a warm metal centre cap.
void back0 (juce::Graphics& g, const KnobFrame& k)
{
    // The two shadows go first and the body last, so the body hides all of them except what sticks
    // out past its edge.
    fillEllipse (g, k.disc (1.04f, 0.0f, 0.03f),
                 radial (k.at (0.0208f, 0.134f), 0.6448f * k.s, { { 0.0, black (191) }, { 0.54, black (97) }, { 1.0, clear } }));
    fillEllipse (g, k.disc (1.02f, 0.0f, 0.045f), black (128));
    fillEllipse (g, k.disc (1.0f),
                 radial (k.at (0.0f, 0.66f), 0.9f * k.s, { { 0.0, argb (0xff2a2825) }, { 0.46, argb (0xff131211) }, { 1.0, argb (0xff0a0a09) } }));

    const auto sq = k.capSquare();
    {
        ScopedEllipseClip clip (g, k.disc (1.0f));
        g.setGradientFill (radial (k.at (0.0f, -0.54f), 0.66f * k.s,
                                   { { 0.0, argb (0xb8e8e6e2) }, { 0.52, argb (0x5796938e) }, { 0.74, argb (0x1a5a5855) }, { 1.0, clearWhite } }));
        // Limits the highlight to a band 0.62 s high from the top of the square, whatever the
        // radius of its gradient.
        g.fillRect (sq.withHeight (0.62f * k.s));
        g.setGradientFill (linear (k.at (0.0f, -0.5f), k.at (0.0f, 0.5f),
                                   { { 0.0, white (26) }, { 0.22, clearWhite }, { 0.82, black (56) }, { 1.0, black (31) } }));
        g.fillRect (sq);
        // A square outline under a round clip: only the parts inside the circle appear.
        outline (g, sq.reduced (0.6f), white (56), 1.0f);
        bottomStrip (g, sq, 1.5f, black (217));
    }
    // Drawn after the clip's scope has closed, because the clip would cut off the outer half of
    // the stroke.
    outline (g, k.disc (1.0f), black (153), 1.0f);
}

// The knurl is painted in any case, so turning stays visible even when altIndicator suppresses the
// pointer.
void cap0 (juce::Graphics& g, const KnobFrame& k, int altIndicator)
{
    {
        const auto knurl = k.disc (0.61f);
        ScopedEllipseClip clip (g, knurl);
        fillEllipse (g, knurl, argb (0xff17161a));
        // Each 3.4-degree step holds a light wedge from 0 to 0.9 degrees and a dark one from 1.15
        // to 2.5. The gaps show the base colour, so changing a start or width without the other
        // can make the wedges overlap.
        drawTickRing (g, knurl, 0.0f, 3.4f, 0.9f, argb (0x80e2dfd9));
        drawTickRing (g, knurl, 1.15f, 3.4f, 1.35f, black (184));
    }

    if (altIndicator != 0)
        return;

    // The 1.8-pixel minimum takes over below s of about 69: s = 60 would give only 1.56.
    const auto w = std::max (0.026f * k.s, 1.8f);
    const juce::Rectangle<float> pointer (k.cx - w * 0.5f, k.y (-0.41f), w, std::max (0.0f, 0.19f * k.s));
    g.setColour (black (140));
    // The copy grown by 0.7 pixels lies beneath the pointer and leaves a thin dark border around
    // it.
    g.fillRoundedRectangle (pointer.expanded (0.7f), 1.0f);
    g.setGradientFill (linear (pointer.getTopLeft(), pointer.getBottomLeft(), { { 0.0, argb (0xfffdfdfc) }, { 1.0, argb (0xffdedad4) } }));
    g.fillRoundedRectangle (pointer, 1.0f);
}

void top0 (juce::Graphics& g, const KnobFrame& k)
{
    {
        const auto ring = k.disc (0.61f);
        ScopedEllipseClip clip (g, ring);
        g.setGradientFill (linear (k.at (0.0f, -0.305f), k.at (0.0f, 0.305f),
                                   { { 0.0, white (36) }, { 0.18, white (36) }, { 0.7, black (82) }, { 1.0, black (41) } }));
        g.fillRect (ring);
    }

    const auto c = k.disc (0.52f);
    // Grown by a pixel and shifted down by 0.026 s, this disc is mostly covered by the cap painted
    // next; what remains looks like a shadow below it.
    fillEllipse (g, c.translated (0.0f, 0.026f * k.s).expanded (1.0f), black (140));
    // The sheen is the cap's base coat, so the translucent highlight, shading and edge strips have
    // to follow it.
    drawConicSheen (g, c, warmSheenTable);
    fillEllipse (g, c, radial (k.at (-0.0832f, -0.1352f), 0.312f * k.s, { { 0.0, white (128) }, { 0.3, white (31) }, { 1.0, clearWhite } }));
    {
        ScopedEllipseClip clip (g, c);
        g.setGradientFill (linear (k.at (0.0f, -0.26f), k.at (0.0f, 0.26f),
                                   { { 0.0, white (41) }, { 0.34, clearWhite }, { 0.78, black (41) }, { 1.0, black (76) } }));
        g.fillRect (c);
        topStrip (g, c, 1.4f, white (178));
        bottomStrip (g, c, 1.4f, black (140));
    }
    outline (g, c, black (41), 1.0f);
}

//==============================================================================
// Kind 3: dark face with a blue value arc.
void back3 (juce::Graphics& g, const KnobFrame& k)
{
    // The cast shadow is offset to the right and down, in keeping with the highlights on the upper
    // left of the face.
    fillEllipse (g, k.ellipse (1.02f, 0.96f, 0.045f, 0.085f),
                 radial (k.at (0.045f, 0.085f), 0.5304f * k.s, { { 0.0, black (133) }, { 0.38, black (97) }, { 0.68, black (36) }, { 1.0, clear } }));

    const auto face = k.disc (0.82f);
    fillEllipse (g, face, radial (k.at (-0.0656f, -0.1968f), 0.697f * k.s, { { 0.0, argb (0xff2c2d31) }, { 0.5, argb (0xff1b1c1f) }, { 1.0, argb (0xff101113) } }));
    {
        ScopedEllipseClip clip (g, face);
        // Both linear gradients end in a transparent colour that continues past their last stop.
        // Filling the whole face therefore tints only its upper part with the first and its lower
        // part with the second.
        g.setGradientFill (linear (k.at (0.0f, -0.41f), k.at (0.0f, -0.1312f), { { 0.0, white (23) }, { 1.0, clearWhite } }));
        g.fillRect (face);
        g.setGradientFill (linear (k.at (0.0f, 0.41f), k.at (0.0f, 0.0984f), { { 0.0, black (87) }, { 1.0, clear } }));
        g.fillRect (face);
        fillEllipse (g, k.ellipse (0.6396f, 0.4756f, -0.1148f, -0.2952f),
                     radial (k.at (-0.1148f, -0.2952f), 0.3838f * k.s, { { 0.0, white (36) }, { 0.55, white (13) }, { 1.0, clearWhite } }));
    }
    outline (g, face, black (128), 1.0f);
}

// Expects the context to be turned by angle already. The pointer relies on that turn; the value
// ring has to cancel it.
void cap3 (juce::Graphics& g, const KnobFrame& k, float angle, bool valueRing)
{
    const juce::Colour accent (0xff3567fau);
    const auto w = std::max (0.05995f * k.s, 2.6f);
    // Half the stroke width plus 2.5 pixels puts the ring's inner edge 2.5 pixels outside the
    // face, whose radius is 0.41 s. At s = 100, w is about 6 and r about 46.5.
    const auto r = 0.41f * k.s + w * 0.5f + 2.5f;
    const auto start = juce::degreesToRadians (-135.0f);
    const auto end = juce::degreesToRadians (135.0f);
    const juce::PathStrokeType arcStroke (w, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    if (valueRing)
    {
        g.saveState();
        // Cancels the cap's rotation so the arc's ends stay at -135 and +135 degrees. The state is
        // restored afterwards because the pointer below needs the rotation again.
        g.addTransform (juce::AffineTransform::rotation (-angle, k.cx, k.cy));

        juce::Path track;
        track.addCentredArc (k.cx, k.cy, r, r, 0.0f, start, end, true);
        g.setColour (white (18));
        g.strokePath (track, arcStroke);

        // The threshold is 0.008 radians, about half a degree, above the start of the arc, so at
        // the minimum neither a sliver of arc nor its glow is drawn.
        if (angle > -2.3481946f)
        {
            juce::Path value;
            // Capping at end keeps the arc inside the track when the angle goes beyond the travel.
            value.addCentredArc (k.cx, k.cy, r, r, 0.0f, start, std::min (angle, end), true);
            g.setColour (accent.withAlpha (alphaByte (0.16f)));
            // The glow is 3 pixels wider than the arc and drawn first, so it shows 1.5 pixels on
            // either side of the solid stroke.
            g.strokePath (value, juce::PathStrokeType (w + 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            g.setColour (accent);
            g.strokePath (value, arcStroke);
        }
        g.restoreState();
    }

    const auto p = std::max (0.055f * k.s, 1.8f);
    juce::Path line;
    line.startNewSubPath (k.at (0.0f, -0.0246f));
    line.lineTo (k.at (0.0f, -0.4059f));

    // The clip lies 1.2 pixels inside the face's edge and cuts the pointer's tip to the curve. At
    // s = 100 its radius is 39.8, while the line is laid out to 0.4059 s.
    const auto clipD = std::max (0.0f, 0.82f * k.s - 2.4f);
    ScopedEllipseClip clip (g, { k.cx - clipD * 0.5f, k.cy - clipD * 0.5f, clipD, clipD });
    g.setColour (blackF (0.55f));
    // The dark stroke is 1.6 pixels wider than the light one above it, leaving a 0.8-pixel rim
    // along each side.
    g.strokePath (line, juce::PathStrokeType (p + 1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (argb (0xffd6d7da));
    g.strokePath (line, juce::PathStrokeType (p, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
// Kind 4: black knurled skirt with a cool metal centre cap and no pointer.
void back4 (juce::Graphics& g, const KnobFrame& k)
{
    fillEllipse (g, k.disc (1.0f, 0.0f, 0.05f), radial (k.at (0.02f, 0.15f), 0.6f * k.s, { { 0.0, black (230) }, { 0.5, black (122) }, { 1.0, clear } }));
    fillEllipse (g, k.ellipse (0.78f, 0.28f, 0.0f, 0.28f), radial (k.at (0.0f, 0.2576f), 0.429f * k.s, { { 0.0, black (199) }, { 1.0, clear } }));
    fillEllipse (g, k.disc (0.96f), radial (k.at (0.0f, 0.0f), 0.528f * k.s, { { 0.0, argb (0xff26262a) }, { 1.0, argb (0xff0a0a0b) } }));
}

// The four wedges share a 6-degree step and their widths, 2 + 1.4 + 1.2 + 1.4, add up to it. Each
// starts where the previous one ends, so the 60 ribs leave no gap; a change to one width has to be
// balanced in the starts and widths of the others.
void cap4 (juce::Graphics& g, const KnobFrame& k)
{
    const auto body = k.disc (0.96f);
    ScopedEllipseClip clip (g, body);
    drawTickRing (g, body, 0.0f, 6.0f, 2.0f, argb (0xff050506));
    drawTickRing (g, body, 2.0f, 6.0f, 1.4f, argb (0xff1c1c1e));
    drawTickRing (g, body, 3.4f, 6.0f, 1.2f, argb (0xff3c3c40));
    drawTickRing (g, body, 4.6f, 6.0f, 1.4f, argb (0xff141416));
}

// Lays fixed light over the turning ribs and then covers their middle with the metal cap. The ribs
// stay visible as a rim 0.1 s wide, the half difference of 0.96 and 0.76, and they are the only
// sign of the knob's turning.
void top4 (juce::Graphics& g, const KnobFrame& k)
{
    const auto o = k.disc (0.96f);
    {
        ScopedEllipseClip clip (g, o);
        fillEllipse (g, o, radial (k.at (-0.192f, -0.2688f), 0.4992f * k.s, { { 0.0, white (76) }, { 1.0, clearWhite } }));
        g.setGradientFill (linear (k.at (0.0f, -0.48f), k.at (0.0f, 0.48f),
                                   { { 0.0, white (26) }, { 0.34, clearWhite }, { 0.78, black (107) }, { 1.0, black (158) } }));
        g.fillRect (o);
        topStrip (g, o, 2.0f, white (56));
    }
    outline (g, o, black (217), 1.0f);

    const auto c = k.disc (0.76f);
    // Has to come before the sheen, which hides all of this shifted disc but its edge.
    fillEllipse (g, c.translated (0.0f, 0.0342f * k.s).expanded (1.0f), black (153));
    drawConicSheen (g, c, coolSheenTable);
    fillEllipse (g, c, radial (k.at (-0.1368f, -0.1824f), 0.342f * k.s, { { 0.0, white (217) }, { 1.0, clearWhite } }));
    {
        ScopedEllipseClip clip (g, c);
        topStrip (g, c, 2.0f, white (230));
        bottomStrip (g, c, 2.0f, black (128));
    }
    outline (g, c, black (51), 1.0f);
}

//==============================================================================
// Kind 6: a shading ring laid over the backdrop image.
void top6 (juce::Graphics& g, const KnobFrame& k)
{
    const auto outer = k.disc (0.84f);
    g.saveState();
    juce::Path ring;
    ring.addEllipse (outer);
    ring.addEllipse (k.disc (0.504f));
    // With the even-odd rule the inner ellipse becomes a hole. Under the non-zero rule two
    // ellipses of the same direction would fill it, and the shading would spill over the centre.
    ring.setUsingNonZeroWinding (false);
    g.reduceClipRegion (ring);
    // Light from the upper left and shade from the lower right are both filled over the outer
    // disc; the clip keeps them to the ring between 0.504 and 0.84 of s.
    fillEllipse (g, outer, radial (k.at (-0.168f, -0.1848f), 0.672f * k.s, { { 0.0, white (33) }, { 1.0, clearWhite } }));
    fillEllipse (g, outer, radial (k.at (0.1848f, 0.1848f), 0.5544f * k.s, { { 0.0, black (153) }, { 0.55, black (56) }, { 1.0, clear } }));
    g.restoreState();
}

//==============================================================================
// Kind 10: dark fluted knob with a cream dot.
void back10 (juce::Graphics& g, const KnobFrame& k)
{
    fillEllipse (g, k.ellipse (0.84f, 0.86f, 0.0f, 0.05f), radial (k.at (0.0168f, 0.1532f), 0.4872f * k.s, { { 0.0, black (178) }, { 1.0, clear } }));
    // A shifted copy of the body painted before it, so the body leaves just a crescent of shadow
    // in view.
    fillEllipse (g, k.disc (0.76f).translated (1.5f * k.u(), 3.0f * k.u()), black (153));
    fillEllipse (g, k.disc (0.76f), radial (k.at (-0.076f, -0.1976f), 0.608f * k.s, { { 0.0, argb (0xff3e3b37) }, { 0.32, argb (0xff252320) }, { 0.66, argb (0xff151412) }, { 1.0, argb (0xff0b0a09) } }));
}

void cap10 (juce::Graphics& g, const KnobFrame& k)
{
    const auto body = k.disc (0.76f);
    {
        ScopedEllipseClip clip (g, body);
        // Of each 22.5-degree step, 7 degrees are lightened, the next 7 darkened and the remaining
        // 8.5 left as back10 painted them. That gives 16 flutes.
        drawTickRing (g, body, 0.0f, 22.5f, 7.0f, white (14));
        drawTickRing (g, body, 7.0f, 22.5f, 7.0f, black (107));
    }

    // Covers the wedges' inner part, so the flutes remain only in a ring 0.114 s wide.
    const auto c = k.disc (0.532f);
    fillEllipse (g, c, radial (k.at (-0.0426f, -0.1277f), 0.415f * k.s, { { 0.0, argb (0xff332f2c) }, { 1.0, argb (0xff131211) } }));
    outline (g, c.reduced (0.5f), white (26), 1.0f);

    // The dot is never smaller than 5 pixels, which takes effect below s of about 67. Its top edge
    // is fixed by the frame, so the minimum size extends it downwards from there.
    const auto q = std::max (0.075f * k.s, 5.0f);
    const juce::Rectangle<float> dot (k.cx - q * 0.5f, k.y (-0.2432f), q, q);
    // Halo, dark rim and dot are stacked in this order; reversed, the larger discs would cover the
    // dot.
    fillEllipse (g, dot.expanded (2.0f * k.u()), argb (0x59f0e4c4));
    fillEllipse (g, dot.expanded (0.8f), black (140));
    fillEllipse (g, dot, radial ({ dot.getX() + 0.4f * q, dot.getY() + 0.32f * q }, 0.9f * q, { { 0.0, argb (0xfff4ead0) }, { 1.0, argb (0xffc9b98d) } }));
}

// Everything here is translucent and covers the whole body, so the flutes and the dot show through
// and pass under a light that does not move.
void top10 (juce::Graphics& g, const KnobFrame& k)
{
    const auto b = k.disc (0.76f);
    {
        ScopedEllipseClip clip (g, b);
        fillEllipse (g, b, radial (k.at (-0.1444f, -0.2964f), 0.418f * k.s, { { 0.0, whiteF (0.34f) }, { 1.0, clearWhite } }));
        g.setGradientFill (linear (k.at (-0.38f, -0.38f), k.at (0.38f, 0.38f),
                                   { { 0.0, white (26) }, { 0.36, clearWhite }, { 0.82, black (82) }, { 1.0, blackF (0.52f) } }));
        g.fillRect (b);
        topStrip (g, b, 1.5f, whiteF (0.26f));
        bottomStrip (g, b, 2.0f, black (184));
    }
    // The outline follows the clipped block so that its full width is drawn.
    outline (g, b, black (158), 1.0f);
}

//==============================================================================
// Kind 13: silver ribbed knob with a dark dot.
void back13 (juce::Graphics& g, const KnobFrame& k)
{
    fillEllipse (g, k.disc (0.84f, 0.02f, 0.08f), radial (k.at (0.0704f, 0.1808f), 0.504f * k.s, { { 0.0, black (158) }, { 1.0, clear } }));
    // As in back10, the shifted shadow has to precede the opaque body that covers most of it.
    fillEllipse (g, k.disc (0.8f).translated (3.0f * k.u(), 4.0f * k.u()), black (140));
    fillEllipse (g, k.disc (0.8f), radial (k.at (-0.08f, -0.192f), 0.576f * k.s, { { 0.0, argb (0xffcfcfcd) }, { 0.36, argb (0xffb4b4b2) }, { 0.7, argb (0xff949492) }, { 1.0, argb (0xff78787a) } }));
}

void cap13 (juce::Graphics& g, const KnobFrame& k)
{
    const auto body = k.disc (0.8f);
    {
        ScopedEllipseClip clip (g, body);
        // The 36 ribs have a step of 10 degrees: light from 0 to 3, dark from 3 to 6.5, and the
        // last 3.5 degrees show the silver body.
        drawTickRing (g, body, 0.0f, 10.0f, 3.0f, white (36));
        drawTickRing (g, body, 3.0f, 10.0f, 3.5f, black (41));
    }

    // The minimum of 4.4 pixels applies below s of about 71; at s = 60 the fraction alone would
    // give 3.7.
    const auto q = std::max (0.062f * k.s, 4.4f);
    const juce::Rectangle<float> dot (k.cx - q * 0.5f, k.y (-0.36f), q, q);
    fillEllipse (g, dot.expanded (1.0f), white (128));
    fillEllipse (g, dot, radial ({ dot.getX() + 0.4f * q, dot.getY() + 0.32f * q }, 0.9f * q, { { 0.0, argb (0xff3a3a3c) }, { 1.0, argb (0xff111112) } }));
}

// Works from the outside in: shading over the ribbed body, a dark well, then the raised centre
// cap. Moving the well after the cap would darken the cap.
void top13 (juce::Graphics& g, const KnobFrame& k)
{
    const auto o = k.disc (0.8f);
    {
        ScopedEllipseClip clip (g, o);
        fillEllipse (g, o, radial (k.at (-0.16f, -0.32f), 0.464f * k.s, { { 0.0, white (102) }, { 0.46, white (20) }, { 1.0, clearWhite } }));
        g.setGradientFill (linear (k.at (-0.4f, -0.4f), k.at (0.4f, 0.4f),
                                   { { 0.0, white (36) }, { 0.34, clearWhite }, { 0.8, black (51) }, { 1.0, black (92) } }));
        g.fillRect (o);
    }

    // The well is wider than the cap, 0.448 against 0.384 of s, and so stays visible as a dark
    // ring 0.032 s wide around it.
    fillEllipse (g, k.disc (0.448f), radial (k.at (0.0f, 0.0f), 0.2464f * k.s, { { 0.0, black (153) }, { 0.62, black (76) }, { 1.0, black (26) } }));

    const auto c = k.disc (0.384f);
    fillEllipse (g, c.translated (0.0f, 0.023f * k.s).expanded (1.0f), blackF (0.6f));
    fillEllipse (g, c, radial (k.at (-0.0461f, -0.0998f), 0.3072f * k.s, { { 0.0, argb (0xfffbfbfa) }, { 0.36, argb (0xffeeeeed) }, { 0.74, argb (0xffd6d6d4) }, { 1.0, argb (0xffbcbcba) } }));
    {
        ScopedEllipseClip clip (g, c);
        topStrip (g, c, 1.6f, whiteF (0.95f));
        bottomStrip (g, c, 2.0f, blackF (0.26f));
    }
    outline (g, c, blackF (0.5f), 1.0f);
    outline (g, o, blackF (0.5f), 1.0f);
}
} // namespace

// The list has to match the cases of the three dispatchers below. Kind 6 belongs to it although
// two of its layers are empty.
bool isProceduralKnobKind (int kind) noexcept
{
    return kind == 0 || kind == 3 || kind == 4 || kind == 6 || kind == 10 || kind == 13;
}

// True means the kind is known, not that something was painted. For an unknown kind nothing is
// drawn and false is returned, so a caller may pass any number.
bool drawProceduralBackLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s)
{
    const KnobFrame k (box, s);
    switch (kind)
    {
        case 0:
            back0 (g, k);
            return true;
        case 3:
            back3 (g, k);
            return true;
        case 4:
            back4 (g, k);
            return true;
        // Known, but without a back layer: true keeps it distinct from an unknown kind.
        case 6:
            return true;
        case 10:
            back10 (g, k);
            return true;
        case 13:
            back13 (g, k);
            return true;
        default:
            return false;
    }
}

// The caller must have rotated the context about the knob centre by angleRadians beforehand. The
// angle is needed again only for kind 3, which undoes the turn and measures its value arc with it.
bool drawProceduralCap (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s,
                        float angleRadians, int altIndicator)
{
    const KnobFrame k (box, s);
    switch (kind)
    {
        case 0:
            cap0 (g, k, altIndicator);
            return true;
        case 3:
            // The indicator flag is inverted here: 0 shows the value ring, while any other value
            // leaves just the pointer.
            cap3 (g, k, angleRadians, altIndicator == 0);
            return true;
        case 4:
            cap4 (g, k);
            return true;
        case 6:
            return true;
        case 10:
            cap10 (g, k);
            return true;
        case 13:
            cap13 (g, k);
            return true;
        default:
            return false;
    }
}

// Meant for an unrotated context, since the highlights and shadows drawn here have fixed
// directions.
bool drawProceduralTopLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s)
{
    const KnobFrame k (box, s);
    switch (kind)
    {
        case 0:
            top0 (g, k);
            return true;
        // Kind 3 has its shading in the back layer and nothing above the cap, yet still reports
        // itself as known.
        case 3:
            return true;
        case 4:
            top4 (g, k);
            return true;
        case 6:
            top6 (g, k);
            return true;
        case 10:
            top10 (g, k);
            return true;
        case 13:
            top13 (g, k);
            return true;
        default:
            return false;
    }
}
} // namespace brovane
