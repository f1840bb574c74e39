/*
 * Paints the layers of a needle meter face and defines how a level becomes a needle position. A
 * level in dB turns into a 0..1 fraction, then an angle, then a point around a pivot derived from
 * the face area. Ticks and labels take this same path, so a needle placed through these functions
 * agrees with the printed scale. The remaining functions paint the ladder, bezel, window and glass
 * from an area alone, or an area and the skin's style, and keep no state between calls. Since the
 * bezel and window fills are opaque, the order is bezel, window, scale, then glass.
 */
#include "skin/VuFaces.h"

#include "skin/CircuitSkin.h"
#include "skin/KnobPaintHelpers.h"
#include "skin/Typefaces.h"
#include "skin/VuScaleTables.h"

#include <cmath>

namespace brovane
{
using namespace knobpaint;

namespace
{
juce::Colour grey (int v) noexcept
{
    return juce::Colour ((juce::uint8) v, (juce::uint8) v, (juce::uint8) v);
}

// Position and size are rounded separately, so the size does not change with position. The right
// edge can therefore miss its own rounding: x 10.4 with width 20.4 ends at 30, not 31.
juce::Rectangle<float> snapped (juce::Rectangle<float> r) noexcept
{
    return { (float) juce::roundToInt (r.getX()), (float) juce::roundToInt (r.getY()),
             (float) juce::roundToInt (r.getWidth()), (float) juce::roundToInt (r.getHeight()) };
}

// Angle 0 points straight up from the pivot and positive angles turn clockwise; the minus is there
// because y grows downwards.
juce::Point<float> onArc (const VuFaceGeometry& geo, float angle, float radius) noexcept
{
    return { geo.pivot.x + std::sin (angle) * radius, geo.pivot.y - std::cos (angle) * radius };
}

// The corners must follow the outline in order. Repeating a point turns the facet into a triangle.
void fillFacet (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                juce::Point<float> d, juce::Colour colour)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    p.lineTo (c);
    p.lineTo (d);
    p.closeSubPath();
    g.setColour (colour);
    g.fillPath (p);
}

// The darkest end sits at from, which belongs on the glass edge; to may lie left of it, as for the
// right-hand edge. The stops fall off quickly, with 55% of the strength left at a quarter of the
// way.
void innerShadow (juce::Graphics& g, juce::Rectangle<float> band, juce::Point<float> from,
                  juce::Point<float> to, float a)
{
    g.setGradientFill (linear (from, to, { { 0.0, blackF (a) }, { 0.25, blackF (0.55f * a) }, { 0.55, blackF (0.2f * a) }, { 0.8, blackF (0.05f * a) }, { 1.0, black (0) } }));
    g.fillRect (band);
}

// The centre may lie outside the target rectangle, which then shows only part of the glow.
void lightSpot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour c, juce::Rectangle<float> into)
{
    g.setGradientFill (radial (centre, radius, { { 0.0, c }, { 1.0, white (0) } }));
    g.fillRect (into);
}
} // namespace

float vuScaleFraction (float dB, int mode) noexcept
{
    // NaN fails every comparison below, so without this test it would reach the final return and
    // read as full scale.
    if (std::isnan (dB))
        return 0.0f;

    // Mode 1 is linear in dB from -40 to +20: -10 gives 30 / 60 = 0.5.
    if (mode == 1)
        return juce::jlimit (0.0f, 1.0f, (dB + 40.0f) / 60.0f);

    if (dB <= vuScaleTable.front().dB)
        return 0.0f;
    if (dB > vuScaleTable.back().dB)
        return 1.0f;

    // Finds the first stop at or above dB and interpolates from the one before. Levels at or below
    // the first stop have already returned, so the lower stop is strictly below dB and the divisor
    // is positive.
    for (size_t i = 1; i < vuScaleTable.size(); ++i)
    {
        const auto& hi = vuScaleTable[i];
        if (hi.dB >= dB)
        {
            const auto& lo = vuScaleTable[i - 1];
            return lo.fraction + (hi.fraction - lo.fraction) * (dB - lo.dB) / (hi.dB - lo.dB);
        }
    }
    return 1.0f;
}

float vuNeedleAngle (float fraction) noexcept
{
    // Fractions 0, 0.5 and 1 give -27.7, 0 and +27.7 degrees. Nothing is clamped here, so the
    // limits come from vuScaleFraction.
    return juce::degreesToRadians (fraction * 55.4f - 27.7f);
}

VuFaceGeometry vuFaceGeometry (juce::Rectangle<float> area) noexcept
{
    VuFaceGeometry geo;
    // The face is laid out on a 1000 x 391 grid, and the tighter side sets the scale. A 500 x 300
    // area gives a unit of 0.5, which puts the pivot 501.5 px below the top, under the area, and
    // the crown of the arc 87.5 px below the top. Spare height stays at the bottom.
    geo.unit = std::min (area.getHeight() / 391.0f, area.getWidth() / 1000.0f);
    geo.pivot = { area.getX() + area.getWidth() * 0.5f, area.getY() + 1003.0f * geo.unit };
    geo.arcRadius = 828.0f * geo.unit;
    return geo;
}

void drawVuFace (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink,
                 float lineScale, float fontScale, int mode)
{
    const auto geo = vuFaceGeometry (area);
    const auto s = geo.unit, k = lineScale, m = fontScale;
    const bool linearScale = mode == 1;

    g.saveState();
    g.setColour (ink);

    juce::Path arc;
    // Path arcs also measure clockwise from the top, so needle angles fit unchanged. The half
    // travel must stay equal to the 27.7 degrees of vuNeedleAngle, or the arc ends drift from the
    // end ticks.
    arc.addCentredArc (geo.pivot.x, geo.pivot.y, geo.arcRadius, geo.arcRadius, 0.0f,
                       -vuNeedleHalfTravelRadians, vuNeedleHalfTravelRadians, true);
    g.strokePath (arc, juce::PathStrokeType (6.5f * s * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Pointer and count let the same loops serve tables of different lengths.
    const auto* majors = linearScale ? linearMajorTicks.data() : vuMajorTicks.data();
    const auto numMajors = linearScale ? linearMajorTicks.size() : vuMajorTicks.size();
    const auto* minors = linearScale ? linearMinorTicks.data() : vuMinorTicks.data();
    const auto numMinors = linearScale ? linearMinorTicks.size() : vuMinorTicks.size();

    for (size_t i = 0; i < numMajors; ++i)
    {
        const auto v = majors[i];
        const auto a = vuNeedleAngle (vuScaleFraction (v, mode));
        // Long ticks mark both ends of the linear scale; on the other scale they mark -50 and
        // below and everything from 0 up.
        const bool end = linearScale ? (v <= -40.0f || v >= 20.0f) : (v <= -50.0f || v >= 0.0f);
        const auto len = end ? 48.0f : 34.0f;
        g.drawLine ({ onArc (geo, a, 828.0f * s), onArc (geo, a, (828.0f + len) * s) }, 6.5f * s * k);
    }

    for (size_t i = 0; i < numMinors; ++i)
    {
        const auto a = vuNeedleAngle (vuScaleFraction (minors[i], mode));
        g.drawLine ({ onArc (geo, a, 828.0f * s), onArc (geo, a, 848.0f * s) }, 4.0f * s * k);
    }

    // After getFont's own factors the text is 34 x 1.2 = 40.8 units high, times the font scale.
    g.setFont (getFont (34.0f * s * m / 1.22f, 700, 0.0f));
    for (size_t i = 0; i < numMajors; ++i)
    {
        const auto v = majors[i];
        const auto value = (int) v;
        const auto text = (linearScale && value > 0 ? juce::String ("+") : juce::String()) + juce::String (value);
        // Larger text is pushed outwards to stay off the ticks: a font scale of 1.5 moves the
        // label centre from 894 to 899 units. Long ticks end at 876.
        const auto centre = onArc (geo, vuNeedleAngle (vuScaleFraction (v, mode)), (894.0f + 10.0f * (m - 1.0f)) * s);
        const auto bw = 90.0f * s * m, bh = 36.0f * s * m;
        g.drawText (text, juce::Rectangle<float> (centre.x - bw * 0.5f, centre.y - bh * 0.5f, bw, bh), juce::Justification::centred, true);
    }

    g.restoreState();
}

void drawMeterLadder (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> area)
{
    const bool light = skin.style == 4;
    const auto r = snapped (area);
    g.setColour (juce::Colour (0xff0a0a0bu));
    g.fillRect (r);

    const auto ix = r.getX() + 1.0f, iy = r.getY() + 1.0f;
    const auto iw = std::max (r.getWidth() - 2.0f, 0.0f), ih = std::max (r.getHeight() - 2.0f, 0.0f);
    // Half the shorter side is the depth of the facets. A 100 x 10 interior gives 5, so the ends
    // become triangles and the long sides meet along a centre ridge.
    const auto right = ix + iw, bottom = iy + ih, cy = iy + ih * 0.5f, d = std::min (iw, ih) * 0.5f;

    fillFacet (g, { ix, iy }, { right, iy }, { right - d, cy }, { ix + d, cy }, grey (light ? 0x3b : 0x2d));
    fillFacet (g, { ix, bottom }, { right, bottom }, { right - d, cy }, { ix + d, cy }, grey (light ? 0x28 : 0x1a));
    fillFacet (g, { ix, iy }, { ix + d, cy }, { ix + d, cy }, { ix, bottom }, grey (light ? 0x32 : 0x24));
    fillFacet (g, { right, iy }, { right - d, cy }, { right - d, cy }, { right, bottom }, grey (light ? 0x32 : 0x24));

    g.setColour (grey (light ? 0x4e : 0x40));
    g.fillRect (juce::Rectangle<float> (ix, iy, iw, 1.0f));
}

void drawMeterBezel (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto r = snapped (area);
    g.setColour (juce::Colour (0xff0b0b0bu));
    // Grows the snapped area by a pixel on each side. It is a solid fill, so a window painted over
    // the same area leaves just that rim.
    g.fillRect (juce::Rectangle<float> (r.getX() - 1.0f, r.getY() - 1.0f, std::max (r.getWidth() + 2.0f, 0.0f),
                                        std::max (r.getHeight() + 2.0f, 0.0f)));
}

void drawMeterWindow (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.saveState();

    switch (skin.style)
    {
        case 1:
            g.setGradientFill (radial ({ x + 0.5f * w, y + 0.88f * h }, 0.8f * w,
                                       { { 0.0, argb (0xfff0d49f) }, { 0.3, argb (0xffe0b878) }, { 0.6, argb (0xffcf9f56) }, { 0.84, argb (0xffb98842) }, { 1.0, argb (0xffa1712f) } }));
            g.fillRect (area);
            // The lamps sit above the top edge, so only the lower tip of each glow shows. In a 200
            // x 100 window the radius is 41.8 and the centre 27.5 above, so the light reaches
            // about 14 px down.
            for (auto f : { 0.18f, 0.5f, 0.82f })
                lightSpot (g, { x + f * w, y - 0.275f * h }, 0.209f * w, argb (0xfffffadc).withAlpha (alphaByte (0.9f)),
                           { x, y, w, 0.6f * h });
            break;

        case 2:
            g.setGradientFill (linear ({ x, y }, { x, y + h },
                                       { { 0.0, argb (0xff22252a) }, { 0.38, argb (0xff171a1d) }, { 0.74, argb (0xff0d0f11) }, { 1.0, argb (0xff07080a) } }));
            g.fillRect (area);
            for (auto f : { 0.2f, 0.8f })
                lightSpot (g, { x + f * w, y - 0.23f * h }, 0.18f * w, argb (0xffe2e8ee).withAlpha (alphaByte (0.42f)),
                           { x, y, w, 0.55f * h });
            break;

        case 4:
            g.setGradientFill (radial ({ x + 0.5f * w, y + 0.84f * h }, 0.85f * w,
                                       { { 0.0, argb (0xfff7d9a4) }, { 0.36, argb (0xfff0c98a) }, { 0.68, argb (0xffe5b76f) }, { 1.0, argb (0xffd7a558) } }));
            g.fillRect (area);
            break;

        case 5:
        case 6:
            g.setGradientFill (radial ({ x + 0.5f * w, y + 0.86f * h }, 0.85f * w,
                                       { { 0.0, argb (0xfff4ecd8) }, { 0.38, argb (0xffeee3c9) }, { 0.72, argb (0xffe3d5b4) }, { 1.0, argb (0xffd3c29c) } }));
            g.fillRect (area);
            break;

        // Any style without its own case lands here. Its extra glow is centred below the window
        // and shows only where 0.275 of the width exceeds 0.3 of the height.
        default:
            g.setGradientFill (radial ({ x + 0.46f * w, y + 0.92f * h }, 0.85f * w,
                                       { { 0.0, argb (0xffe7c58c) }, { 0.34, argb (0xffd3a45f) }, { 0.62, argb (0xffbc8b45) }, { 0.84, argb (0xffa67433) }, { 1.0, argb (0xff8e6027) } }));
            g.fillRect (area);
            lightSpot (g, { x + 0.5f * w, y + 1.3f * h }, 0.275f * w, argb (0xffffe2a8).withAlpha (alphaByte (0.35f)),
                       { x, y + 0.4f * h, w, 0.6f * h });
            break;
    }

    g.restoreState();
}

void drawNeedle (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The glare goes on last so that it also brightens the shadowed edges.
    drawGlassShadows (g, area);
    drawGlassGlare (g, area);
}

void drawGlassShadows (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.saveState();
    innerShadow (g, { x, y, w, 4.0f }, { x, y }, { x, y + 4.0f }, 0.6f);
    innerShadow (g, { x, y, 3.0f, h }, { x, y }, { x + 3.0f, y }, 0.4f);
    innerShadow (g, { x + w - 3.0f, y, 3.0f, h }, { x + w, y }, { x + w - 3.0f, y }, 0.4f);
    g.restoreState();
}

void drawGlassGlare (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.saveState();
    // The clip is set before the rotation, so it stays upright and keeps the tilted strip inside
    // the glass.
    g.reduceClipRegion (snapped (area).toNearestInt());
    g.setGradientFill (linear ({ x - 0.12f * w, y }, { x + 0.4f * w, y }, { { 0.0, white (0) }, { 0.45, whiteF (0.07f) }, { 1.0, white (0) } }));
    // Tilts the strip by 24 degrees clockwise. Its gradient fades to nothing at both long sides,
    // so no hard edge shows, and the extra height covers the window once turned.
    g.addTransform (juce::AffineTransform::rotation (0.418879f, x + 0.14f * w, y + 0.35f * h));
    g.fillRect (juce::Rectangle<float> (x - 0.12f * w, y - 0.4f * h, 0.52f * w, 1.5f * h));

    g.restoreState();
}
} // namespace brovane
