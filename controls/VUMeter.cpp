/*
 * Shows a level either on a needle face or, in graph mode, as a transfer curve beside a level
 * history. Each timer tick takes a value from the source and asks for repaints of just the areas
 * that changed; paint then puts down a cached static layer, the moving parts, the glass and a name
 * plate. The area functions serve both sides, so a change to what is drawn has to be matched in
 * the area that is repainted. needleShown and askedGraph carry what was drawn or asked for from
 * one tick to the next.
 */
#include "controls/VUMeter.h"

#include "controls/LevelGraph.h"
#include "controls/PaintCaching.h"
#include "skin/CircuitSkin.h"
#include "skin/Typefaces.h"
#include "skin/VuFaces.h"

#include <cmath>
#include <limits>

namespace brovane
{
namespace
{
// Units of a face 1000 wide and 391 high. The pivot lies far below the face, so only the upper
// part of the needle shows; its tip reaches 18 units past the arc.
constexpr float designPivotY = 1003.0f;
constexpr float designArcRadius = 828.0f;
constexpr float designNeedleLength = 846.0f;
} // namespace

juce::Colour vuScaleColourFor (int style) noexcept
{
    if (style == 2)
        return juce::Colour (0xfff2f2f0);
    if (style == 1)
        return juce::Colour (0xff3a6ea8);
    return juce::Colour (0xff4a3a20);
}

VUMeter::VUMeter()
{
    // The housing covers every pixel: what lies below needs no painting where the meter is.
    setOpaque (true);
    startTimer (timerIntervalMs);
}

VUMeter::~VUMeter()
{
    // Stops the callbacks before the members they use are destroyed.
    stopTimer();
}

void VUMeter::setSource (std::function<float()> newSource)
{
    source = std::move (newSource);
}

void VUMeter::timerCallback()
{
    // Without a source the value stays as it was last set.
    if (source)
        value = source();

    const float previous = shownValue;
    // Stored on each tick, even when the needle is not repainted, because paint and the readout
    // use it whenever they run.
    shownValue = value;
    // The graph is compared field by field, since its curve and history can change while the value
    // stands still.
    if (graphMode)
        repaintChangedGraph();
    else if (std::abs (value - previous) > 0.005f)
    {
        // Where a needle may still show, and where the new one goes.
        repaintVisible (needleShown.getUnion (needleArea (value)));
        needleShown = needleArea (value);
    }
}

void VUMeter::repaintVisible (juce::Rectangle<int> area)
{
    // Skips the request when isHiddenFromAbove reports the area as hidden.
    if (! area.isEmpty() && ! isHiddenFromAbove (*this, area))
        repaint (area);
}

void VUMeter::repaintChangedGraph()
{
    const auto face = faceArea();
    // A copy of everything the graph's moving part draws, compared with the copy from the previous
    // tick.
    GraphData now;
    now.curve = curveTable;
    now.curveValid = curveTableValid;
    now.threshold = curveThreshold;
    now.ratio = curveRatio;
    now.knee = curveKnee;
    now.input = inputLevel;
    now.in = historyInput;
    now.out = historyOutput;
    now.reduction = historyReduction;
    now.write = historyWrite;
    now.readout = readoutText();

    const auto& was = askedGraph;
    if (now.curve != was.curve || now.curveValid != was.curveValid || now.threshold != was.threshold
        || now.ratio != was.ratio || now.knee != was.knee)
        repaintVisible (curvePlotArea (face).getSmallestIntegerContainer().expanded (1));
    else if (now.input != was.input)
    {
        // Only the input level's point moved along the same curve.
        repaintVisible (inputPointArea (was.input));
        repaintVisible (inputPointArea (now.input));
    }

    // Each area reaches at least as far right as the clip it lies in: the framework's path fills
    // cut into the last pixel column of a repaint, which then falls where no trace runs.
    const auto traces = levelGraphArea (face).getSmallestIntegerContainer().expanded (1);
    if (now.write != was.write || now.in != was.in || now.out != was.out || now.reduction != was.reduction)
        repaintVisible (traces);
    else if (now.readout != was.readout)
        repaintVisible (readoutRepaintArea (face));

    // Records what was asked for, so the next tick compares against this state even if no paint
    // has run in between.
    askedGraph = std::move (now);
}

const CircuitSkin& VUMeter::currentSkin() const noexcept
{
    return skin != nullptr ? *skin : *circuitSkin (0);
}

juce::Rectangle<float> VUMeter::faceArea() const noexcept
{
    const float iw = (float) juce::jmax (0, getWidth() - 32);
    const float ih = (float) juce::jmax (0, getHeight() - 32);
    // Leaves 16 px on each side and centres a face of ratio 1000 to 391 vertically. A 632 by 332
    // meter gives 600 by 234.6 at y 48.7, rounded to 600 by 235 at y 49. In a flat meter the
    // height is cut and the width stays. Whole pixels keep the clip in paint exactly on the face.
    const float fh = juce::jmin (iw * 0.391f, ih);
    return juce::Rectangle<float> (16.0f, 16.0f + (ih - fh) / 2.0f, iw, fh).toNearestInt().toFloat();
}

float VUMeter::needleAngle (float db) const noexcept
{
    // The same mode goes to drawVuFace, so the needle and the printed scale agree.
    const int mode = currentSkin().style == 1 ? 1 : 0;
    const float d = std::isnan (db) ? -50.0f : juce::jlimit (-50.0f, 0.0f, db);
    // The fraction spreads over 55.4 degrees centred on straight up: 0.5 gives 0 and 0 gives
    // -27.7. NaN is treated as -50 dB, the lowest value accepted.
    return juce::degreesToRadians (vuScaleFraction (d, mode) * 55.4f - 27.7f);
}

juce::Rectangle<int> VUMeter::needleArea (float db) const noexcept
{
    const auto face = faceArea();
    if (face.isEmpty())
        return {};

    // The smaller ratio wins, so the design fits in both directions. The needle, label and zone
    // arc use the same formula and would drift apart if one of them changed.
    const float unit = juce::jmin (face.getHeight() / 391.0f, face.getWidth() / 1000.0f);
    const juce::Point<float> pivot (face.getCentreX(), face.getY() + designPivotY * unit);
    const float a = needleAngle (db);
    const auto tip = pivot + juce::Point<float> (std::sin (a), -std::cos (a)) * (designNeedleLength * unit);
    const juce::Point<float> shadow (2.0f, 2.5f);
    // The needle's thickness plus 2 px, about 3.9 px on a face 600 wide. The length, thickness and
    // shadow offset must match paintNeedle, or a moving needle leaves traces behind.
    const float margin = face.getWidth() * 0.0032f + 2.0f;
    return juce::Rectangle<float> (pivot, tip)
        .getUnion (juce::Rectangle<float> (pivot + shadow, tip + shadow))
        .expanded (margin)
        .getIntersection (face)
        .getSmallestIntegerContainer();
}

juce::Rectangle<float> VUMeter::curvePlotArea (juce::Rectangle<float> r) const noexcept
{
    // Inset by 6 px from the left panel in paintTransferGraphStatic, which starts at 8, 42 and is
    // 148 wide: 8 + 6 = 14 and 148 - 12 = 136.
    return { r.getX() + 14.0f, r.getY() + 48.0f, 136.0f, juce::jmax (r.getHeight() - 62.0f, 0.0f) };
}

juce::Point<float> VUMeter::inputPoint (float inputDb) const noexcept
{
    const auto plot = curvePlotArea (faceArea());
    const float in = std::isnan (inputDb) ? -60.0f : juce::jlimit (-60.0f, 0.0f, inputDb);
    const float out = curveOutput (in);
    // Output runs down from 0 dB at the top to -60 dB at the bottom: -15 gives 0.25. A NaN output
    // goes to the bottom. pointOf in paintTransferGraphMoving uses the same mapping, which keeps
    // the dot on the curve.
    const float f = std::isnan (out) ? 1.0f : juce::jlimit (0.0f, 1.0f, -out / 60.0f);
    return { plot.getX() + (in + 60.0f) / 60.0f * plot.getWidth(), plot.getY() + f * plot.getHeight() };
}

juce::Rectangle<int> VUMeter::inputPointArea (float inputDb) const noexcept
{
    // The 6 px ring with its stroke, reaching to the plot's right edge: the repaint's last pixel
    // column then falls where the curve is clipped anyway, as in a whole paint.
    const auto plot = curvePlotArea (faceArea()).getSmallestIntegerContainer().expanded (1);
    // The ring with its 1.4 px stroke is 7.4 px across, so 10 px leaves a little room for soft
    // edges.
    const auto ring = juce::Rectangle<float> (10.0f, 10.0f).withCentre (inputPoint (inputDb)).getSmallestIntegerContainer();
    return ring.withRight (plot.getRight()).getIntersection (plot);
}

juce::Rectangle<float> VUMeter::levelGraphArea (juce::Rectangle<float> r) const noexcept
{
    // Inset by 5 px on each side from the right panel, then rounded to whole pixels so that the
    // clip matches the area exactly.
    return juce::Rectangle<float> (r.getX() + 169.0f, r.getY() + 47.0f, juce::jmax (r.getWidth() - 182.0f, 0.0f),
                                   juce::jmax (r.getHeight() - 60.0f, 0.0f))
        .toNearestInt()
        .toFloat();
}

juce::Rectangle<float> VUMeter::readoutArea (juce::Rectangle<float> r) const noexcept
{
    // The level graph's plot leaves 28 px for its scale at the right; the readout stands above it.
    const auto area = levelGraphArea (r);
    const float plotRight = area.getX() + juce::jmax (area.getWidth() - 28.0f, 0.0f);
    // Ends 6 px before the plot's right edge: with the area at x 185 and 400 wide, plotRight is
    // 557 and the readout runs from 447 to 551.
    return { plotRight - 110.0f, area.getY() + 2.0f, 104.0f, 11.0f };
}

juce::Rectangle<int> VUMeter::readoutRepaintArea (juce::Rectangle<float> face) const noexcept
{
    const auto traces = levelGraphArea (face).getSmallestIntegerContainer().expanded (1);
    const auto rows = readoutArea (face).getSmallestIntegerContainer().expanded (1);
    // Takes the readout's rows but the full width of the traces, which keeps the right edge of the
    // repaint where the comment in repaintChangedGraph wants it.
    return traces.withY (rows.getY()).withBottom (rows.getBottom()).getIntersection (traces);
}

juce::String VUMeter::readoutText() const
{
    // Shows the value with its sign turned and one decimal: -3.42 reads 3.4, while positive values
    // and NaN read 0.0.
    return juce::String (std::isnan (shownValue) ? 0.0f : juce::jmax (-shownValue, 0.0f), 1);
}

float VUMeter::curveOutput (float in) const noexcept
{
    if (curveTableValid)
    {
        // The table holds one entry for every 2/3 dB from -60 up. An input of -19 gives position
        // 61.5, halfway between entries 61 and 62.
        const float position = juce::jlimit (0.0f, (float) (curveTableSize - 1), (in + 60.0f) * 1.5f);
        // Stopping one short of the last entry keeps i + 1 inside the table; at the upper end t
        // becomes 1 instead.
        const int i = juce::jmin ((int) position, curveTableSize - 2);
        const float t = position - (float) i;
        return curveTable[(size_t) i] + (curveTable[(size_t) i + 1] - curveTable[(size_t) i]) * t;
    }

    const float t = curveThreshold;
    const float r = juce::jmax (curveRatio, 1.0f);
    // The floors on ratio and knee width keep the divisions below from meeting zero.
    const float k = juce::jmax (curveKnee * 24.0f, 0.5f);
    const float over = in - t;
    if (over <= -k / 2.0f)
        return in;
    if (over >= k / 2.0f)
        return t + over / r;
    const float x = over + k / 2.0f;
    // A parabola that joins both straight parts without a step. With threshold -20, ratio 4 and a
    // 6 dB knee, an input of -17 gives -17 - 0.75 * 36 / 12 = -19.25, the same as -20 + 3 / 4 from
    // the branch above.
    return in + (1.0f / r - 1.0f) * x * x / (2.0f * k);
}

bool VUMeter::StaticKey::operator== (const StaticKey& o) const noexcept
{
    // The skin is compared by address, so editing a skin in place does not renew the layer. The
    // scale has a small tolerance so that rounding does not force a new render.
    return skin == o.skin && width == o.width && height == o.height && std::abs (scale - o.scale) <= 0.001f && label == o.label
           && zone == o.zone && zoneLow == o.zoneLow && zoneHigh == o.zoneHigh && graph == o.graph;
}

VUMeter::StaticKey VUMeter::staticKeyFor (float scale) const
{
    // Everything paintStatic depends on has to be in this key, or the cached layer goes stale.
    StaticKey key;
    key.skin = &currentSkin();
    key.width = getWidth();
    key.height = getHeight();
    key.scale = scale;
    key.graph = graphMode;
    // The graph draws neither label nor zone, so they keep their defaults there and changing them
    // costs no render.
    if (! graphMode)
    {
        key.label = label;
        key.zone = zoneVisible && zoneHigh > 0.01f;
        // A hidden zone gets zeros, so moving its limits does not renew the layer either.
        key.zoneLow = key.zone ? zoneLow : 0.0f;
        key.zoneHigh = key.zone ? zoneHigh : 0.0f;
    }
    return key;
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto face = faceArea();

    if (cachesStaticLayer)
    {
        const float scale = pixelScaleOf (g);
        const auto key = staticKeyFor (scale);
        // Both layers are rendered together under one key, so the glare fits the size and scale of
        // the layer below it.
        if (! staticLayer.isValid() || ! (key == staticKey))
        {
            staticKey = key;
            staticLayer = renderLayer (
                getWidth(), getHeight(), scale, [&] (juce::Graphics& layer) { paintStatic (layer, face); }, true);
            glareLayer = renderLayer (getWidth(), getHeight(), scale, [&] (juce::Graphics& layer) { drawGlassGlare (layer, face); });
            glareParts = visibleParts (glareLayer, scale);
            ++staticLayerRenders;
        }
        drawLayer (g, staticLayer, scale);
    }
    else
        paintStatic (g, face);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (face.toNearestInt());

        if (graphMode)
            paintTransferGraphMoving (g, face);
        else
        {
            paintNeedle (g, face);
            // Adds the part of the needle this paint really drew. A paint can come between two
            // ticks and cover just a piece of the face, and the next tick has to clear that piece
            // too.
            needleShown = needleShown.getUnion (needleArea (shownValue).getIntersection (g.getClipBounds()));
        }

        // The glass: its shadows, then its glare band, rendered once like the static layer. The
        // band is one fill, so blitting it gives the pixels of drawing it, and unlike a fill it
        // does not change along the right edge of a clip.
        drawGlassShadows (g, face);
        if (cachesStaticLayer)
            drawLayer (g, glareLayer, staticKey.scale, glareParts);
        else
            drawGlassGlare (g, face);
    }

    // Drawn after the face's clip has been restored, so the plate is not cut where it reaches past
    // the face.
    const juce::Rectangle<float> plate (208.5f, 25.5f, 195.0f, 21.0f);
    g.setColour (juce::Colour (0xff231a0c).withAlpha (0.25f));
    g.fillRoundedRectangle (plate, 3.0f);
    g.setColour (juce::Colour (0xff4a3a20));
    g.drawRoundedRectangle (plate, 3.0f, 1.5f);
}

void VUMeter::paintStatic (juce::Graphics& g, juce::Rectangle<float> face)
{
    const auto& s = currentSkin();
    drawMeterLadder (g, s, getLocalBounds().toFloat());
    drawMeterBezel (g, face);

    juce::Graphics::ScopedSaveState saved (g);
    // The ladder and bezel lie outside the window and are drawn before this clip; what follows
    // must stay within the face.
    g.reduceClipRegion (face.toNearestInt());
    drawMeterWindow (g, s, face);
    if (graphMode)
        paintTransferGraphStatic (g, face);
    else
        paintNeedleFaceStatic (g, face);
}

void VUMeter::paintNeedleFaceStatic (juce::Graphics& g, juce::Rectangle<float> face)
{
    const auto& s = currentSkin();
    const auto faceColour = vuScaleColourFor (s.style);
    drawVuFace (g, face, faceColour, 1.0f, 1.0f, s.style == 1 ? 1 : 0);

    const float unit = juce::jmin (face.getHeight() / 391.0f, face.getWidth() / 1000.0f);
    const juce::Point<float> pivot (face.getCentreX(), face.getY() + designPivotY * unit);

    if (label.isNotEmpty())
    {
        const juce::Rectangle<float> box (face.getCentreX() - 200.0f * unit, face.getBottom() - 15.0f - 44.0f * unit,
                                          400.0f * unit, 44.0f * unit);
        g.setFont (getFont (36.0f * unit / 1.22f, 700, 0.0f).withExtraKerningFactor (0.12f));
        // The label is drawn twice, first one pixel lower as a shadow or a light edge. A bright
        // label colour takes the dark version, so the edge contrasts with the lettering.
        const bool brightFace = perceivedBrightness (faceColour) > 0.6f;
        g.setColour (brightFace ? juce::Colours::black.withAlpha (0.55f) : juce::Colours::white.withAlpha (0.42f));
        g.drawText (label, box.translated (0.0f, 1.0f), juce::Justification::centredBottom, true);
        g.setColour (faceColour);
        g.drawText (label, box, juce::Justification::centredBottom, true);
    }

    if (zoneVisible && zoneHigh > 0.01f)
    {
        const float radius = designArcRadius * unit;
        juce::Path arc;
        // The zone's limits are positive amounts of reduction, so they are negated for the scale.
        // Limits of 3 and 6 run the arc from -6 to -3, clockwise, since needleAngle and
        // addCentredArc both measure from straight up.
        arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, needleAngle (-zoneHigh), needleAngle (-zoneLow), true);
        g.setColour (juce::Colour (0xffe2a44a).withAlpha (0.42f));
        g.strokePath (arc, juce::PathStrokeType (10.0f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void VUMeter::paintNeedle (juce::Graphics& g, juce::Rectangle<float> face)
{
    const bool light = currentSkin().style == 2;
    const float unit = juce::jmin (face.getHeight() / 391.0f, face.getWidth() / 1000.0f);
    const juce::Point<float> pivot (face.getCentreX(), face.getY() + designPivotY * unit);

    const float a = needleAngle (shownValue);
    const auto tip = pivot + juce::Point<float> (std::sin (a), -std::cos (a)) * (designNeedleLength * unit);
    const float thickness = face.getWidth() * 0.0032f;
    const juce::Point<float> shadowOffset (2.0f, 2.5f);

    g.setColour (juce::Colours::black.withAlpha (light ? 0.45f : 0.28f));
    // The shadow goes down first so that the needle covers it where they overlap.
    g.drawLine (juce::Line<float> (tip + shadowOffset, pivot + shadowOffset), thickness);

    const auto tipColour = light ? juce::Colour (0xfff4f4f2) : juce::Colour (0xff0e0d0c);
    const auto pivotColour = light ? juce::Colour (0xffc9cacc) : juce::Colour (0xff332e29);
    // The gradient runs to the pivot below the face, so the pivot colour itself is not reached in
    // the visible part.
    g.setGradientFill (juce::ColourGradient (tipColour, tip, pivotColour, pivot, false));
    g.drawLine (juce::Line<float> (pivot, tip), thickness);
}

void VUMeter::paintTransferGraphStatic (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& s = currentSkin();
    const auto palette = graphPaletteFor (s);
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    drawMeterWindow (g, s, r);
    if (! palette.lightInk)
    {
        g.setColour (juce::Colours::black.withAlpha (0.05f));
        g.fillRect (r);
    }

    drawGraphPanel (g, palette, { x + 8.0f, y + 42.0f, 148.0f, juce::jmax (h - 50.0f, 0.0f) });
    drawGraphPanel (g, palette, { x + 164.0f, y + 42.0f, juce::jmax (w - 172.0f, 0.0f), juce::jmax (h - 50.0f, 0.0f) });

    const auto plot = curvePlotArea (r);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot.toNearestInt());
        g.setColour (palette.graphInk.withAlpha (0.12f));
        // Four lines each way at fifths of the plot, 12 dB apart on its 60 dB range.
        for (int i = 1; i < 5; ++i)
        {
            g.fillRect (juce::Rectangle<float> (plot.getX() + plot.getWidth() * (float) i / 5.0f, plot.getY(), 1.0f, plot.getHeight()));
            g.fillRect (juce::Rectangle<float> (plot.getX(), plot.getY() + plot.getHeight() * (float) i / 5.0f, plot.getWidth(), 1.0f));
        }
    }

    // The level graph's grid and scale; its traces follow in every frame.
    const auto inner = levelGraphArea (r);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (inner.toNearestInt());
    // Null histories together with graphGrid ask for the fixed part; paintTransferGraphMoving
    // passes the real histories with graphTraces over the same area.
    drawLevelGraph (g, inner, palette, nullptr, nullptr, nullptr, historyLength, 0, shownValue, 60, false,
                    std::numeric_limits<float>::quiet_NaN(), {}, graphGrid, false);
}

void VUMeter::paintTransferGraphMoving (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto palette = graphPaletteFor (currentSkin());
    const auto ink = palette.graphInk;

    const auto plot = curvePlotArea (r);
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const auto pointOf = [&] (float in) {
        const float out = curveOutput (in);
        const float f = std::isnan (out) ? 1.0f : juce::jlimit (0.0f, 1.0f, -out / 60.0f);
        return juce::Point<float> (px + (in + 60.0f) / 60.0f * pw, py + f * ph);
    };

    // A repaint of one part leaves the other's paths unbuilt: they would draw nothing.
    if (g.clipRegionIntersects (plot.toNearestInt()))
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot.toNearestInt());

        juce::Path curve;
        for (int i = 0; i < curveTableSize; ++i)
        {
            // Steps by 2/3 dB, the inverse of the factor 1.5 in curveOutput, so each point falls
            // on a table entry.
            const auto p = pointOf ((float) i * 60.0f / 90.0f - 60.0f);
            if (i == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
        // Works on a copy: closing the shape along the bottom is right for the fill, but the
        // stroked curve must stay open.
        juce::Path area (curve);
        area.lineTo (plot.getRight(), plot.getBottom());
        area.lineTo (plot.getX(), plot.getBottom());
        area.closeSubPath();
        g.setColour (ink.withAlpha (0.2f));
        g.fillPath (area);
        g.setColour (ink.withAlpha (0.9f));
        g.strokePath (curve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // A threshold at or below the plot's left edge gets no line; otherwise it is dashed, 5 px
        // drawn and 4 px left free.
        if (curveThreshold > -60.0f)
        {
            const float tx = px + (curveThreshold + 60.0f) / 60.0f * pw;
            g.setColour (ink.withAlpha (0.25f));
            for (float dy = py; dy < plot.getBottom(); dy += 9.0f)
                g.fillRect (juce::Rectangle<float> (tx, dy, 1.0f, 5.0f));
        }

        const auto dot = inputPoint (inputLevel);
        g.setColour (ink.withAlpha (0.9f));
        g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dot), 1.4f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre (dot));
    }

    const auto inner = levelGraphArea (r);
    if (! g.clipRegionIntersects (inner.toNearestInt()))
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (inner.toNearestInt());
    drawLevelGraph (g, inner, palette, historyInput.data(), historyOutput.data(), historyReduction.data(), historyLength,
                    juce::jlimit (0, historyLength - 1, historyWrite), shownValue, 60, false,
                    std::numeric_limits<float>::quiet_NaN(), {}, graphTraces, true);
}

std::vector<DrawnText> VUMeter::drawnTexts() const
{
    // The needle face reports no texts here, though its label is painted.
    if (! graphMode)
        return {};
    const auto area = levelGraphArea (faceArea());
    auto texts = levelGraphLabels (area, false);
    // The labels are cut to the level graph's area, as they are when painted under the clip.
    for (auto& text : texts)
        text.clip = area;
    return texts;
}
} // namespace brovane
