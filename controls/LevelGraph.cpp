/*
 * Turns series of decibel values into a painted graph. One vertical mapping, Scale, places the
 * grid, the labels, the marker and the traces, so they line up. drawLevelGraph works from back to
 * front: grid and labels, then marker or time lines, then the traces under a tighter clip, then
 * the readout. levelGraphLabels works out the plot and scale again for itself, so its range,
 * margin and 14 px headroom must stay equal to those in drawLevelGraph. Nothing is kept between
 * calls.
 */
#include "controls/LevelGraph.h"

#include "skin/CircuitSkin.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace brovane
{
namespace
{
// Maps decibels to y: 0 dB lies at y0, and range decibels further on lies ph pixels lower. range
// is a divisor, so it must not be zero.
struct Scale
{
    float range, y0, ph;

    // y of a level; NaN lies with the lowest levels.
    float levelY (float db) const noexcept
    {
        // Levels are negative, so the sign is turned: on a 48 dB range, -24 dB gives 0.5, half way
        // down. Levels above 0 dB stay at y0, and those below the range stop at 1.05, just past
        // the bottom edge. NaN is tested first because the clamp would pass it through.
        const float f = std::isnan (db) ? 1.05f : juce::jlimit (0.0f, 1.05f, -db / range);
        return y0 + f * ph;
    }

    float reductionY (float db) const noexcept
    {
        // Reduction counts as positive decibels and hangs down from y0: 15 dB on the 30 dB range
        // gives 0.5. NaN reads as no reduction.
        const float f = std::isnan (db) ? 0.0f : juce::jlimit (0.0f, 1.05f, db / range);
        return y0 + f * ph;
    }
};

// Builds the open line of one trace. n must be at least 2, since n - 1 is a divisor, and start
// must not be negative, since it goes into an array index.
juce::Path tracePath (const float* values, int n, int start, juce::Rectangle<float> plot, bool reduction, const Scale& scale)
{
    juce::Path p;
    for (int i = 0; i < n; ++i)
    {
        // The series is read as a ring: with n = 4 and start = 3 the indexes are 3, 0, 1, 2.
        const float v = values[(start + i) % n];
        // The first point lies on the left edge and the last on the right, so 5 values over 200 px
        // stand 50 px apart.
        const float x = plot.getX() + (float) i * plot.getWidth() / (float) (n - 1);
        const float y = reduction ? scale.reductionY (v) : scale.levelY (v);
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return p;
}

// Whether a trace's fill (down or up to baseY) or its stroke can touch a pixel of the clip. The
// framework builds a stroke's whole outline before it clips it, so a repaint of a few rows (the
// readout above the traces) would pay for every trace that cannot reach them.
bool traceMayReach (const juce::Graphics& g, const float* values, int n, juce::Rectangle<float> plot, bool reduction,
                    const Scale& scale, float baseY, float thickness)
{
    // Starting both limits at baseY takes the fill's base into the box. The extremes do not depend
    // on the reading order, so start is not needed here.
    float top = baseY, bottom = baseY;
    for (int i = 0; i < n; ++i)
    {
        const float y = reduction ? scale.reductionY (values[i]) : scale.levelY (values[i]);
        top = juce::jmin (top, y);
        bottom = juce::jmax (bottom, y);
    }
    // Half the stroke's width beyond the points (its round ends and joints reach no further),
    // and a pixel for the edge's antialiasing.
    const auto reach = juce::Rectangle<float> (plot.getX(), top, plot.getWidth(), bottom - top).expanded (thickness * 0.5f + 1.0f);
    // The box is rounded outwards to whole pixels, so a partly covered edge pixel still counts as
    // reached.
    return g.clipRegionIntersects (reach.getSmallestIntegerContainer());
}

void fillAndStroke (juce::Graphics& g, const juce::Path& trace, juce::Rectangle<float> plot, float baseY,
                    juce::Colour fill, juce::Colour stroke, float thickness)
{
    // The fill needs a closed outline, but the stroke follows the open trace, so no line is drawn
    // along the base or the sides.
    juce::Path closed (trace);
    // The trace ends at the right edge, so the outline drops there first and then runs back along
    // the base. The other order would make it cross itself.
    closed.lineTo (plot.getRight(), baseY);
    closed.lineTo (plot.getX(), baseY);
    closed.closeSubPath();
    g.setColour (fill);
    g.fillPath (closed);
    g.setColour (stroke);
    g.strokePath (trace, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A grid line of the large scale: faded out over the last 112 px, white on dark window parts.
void drawFadingLine (juce::Graphics& g, juce::Rectangle<float> plot, float yL, float alpha, juce::Colour ink,
                     const BrightnessProbe& probe)
{
    const float left = plot.getX(), right = plot.getRight(), w = plot.getWidth();
    // Written this way round, the test also turns away a NaN width. The width is a divisor further
    // down.
    if (! (w > 0.0f))
        return;

    const auto colourAt = [&] (float x) {
        // The fade is 1 up to 112 px before the right edge and 0 at the edge; 56 px before it, it
        // is 0.5.
        const float fade = 1.0f - juce::jlimit (0.0f, 1.0f, (x - (right - 112.0f)) / 112.0f);
        if (probe && probe (x, yL) < 0.5f)
            return juce::Colours::white.withAlpha (alpha * 0.8f * fade);
        return ink.withAlpha (alpha * fade);
    };

    juce::ColourGradient grad (colourAt (left), left, yL, colourAt (right), right, yL, false);
    // The probe may change along the line, so its answer is sampled at every 24th of the width: on
    // a 960 px plot, every 40 px.
    for (int i = 1; i <= 23; ++i)
        grad.addColour (i / 24.0, colourAt (left + w * (float) i / 24.0f));
    // Stops 14 px apart follow the fade more closely. Those that fall on an end or, in a plot
    // narrower than 112 px, to the left of it are dropped, as the ends already have their colours.
    for (int j = 0; j <= 8; ++j)
    {
        const float x = (right - 112.0f) + 112.0f * (float) j / 8.0f;
        const double proportion = (x - left) / w;
        if (proportion > 0.0 && proportion < 1.0)
            grad.addColour (proportion, colourAt (x));
    }
    g.setGradientFill (grad);
    g.fillRect (juce::Rectangle<float> (left, yL, w, 1.0f));
}
} // namespace

// The weights add up to 1, so white gives about 1 and black 0; pure green gives about 0.83.
float perceivedBrightness (juce::Colour c) noexcept
{
    const float r = c.getFloatRed(), gr = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);
}

GraphPalette graphPaletteFor (const CircuitSkin& skin) noexcept
{
    // Style 2 is the one with light ink, which also changes the panel's shading and the fill under
    // the input trace. Styles without a case of their own share the default.
    switch (skin.style)
    {
        case 1: return { juce::Colour (0xff31619c), juce::Colour (0xffb8443a), false };
        case 2: return { juce::Colour (0xffd9dbde), juce::Colour (0xffe8564a), true };
        case 8: return { juce::Colour (0xff23365a), juce::Colour (0xffb8443a), false };
        default: return { juce::Colour (0xff4a3a20), juce::Colour (0xffb8443a), false };
    }
}

void drawGraphPanel (juce::Graphics& g, const GraphPalette& palette, juce::Rectangle<float> r)
{
    g.setColour (palette.lightInk ? juce::Colours::white.withAlpha (0.05f) : juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    // A 2 px shadow under the top edge, inset by 1.5 px at each side. The limit keeps its width
    // from going negative in a panel narrower than 3 px.
    g.fillRoundedRectangle (juce::Rectangle<float> (r.getX() + 1.5f, r.getY(), juce::jmax (r.getWidth() - 3.0f, 0.0f), 2.0f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (palette.lightInk ? 0.5f : 0.28f));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

std::vector<DrawnText> levelGraphLabels (juce::Rectangle<float> area, bool largeScale)
{
    const float range = largeScale ? 48.0f : 30.0f;
    const auto plot = largeScale ? area : area.withWidth (juce::jmax (area.getWidth() - 28.0f, 0.0f));
    const float labelColumn = largeScale ? 24.0f : 28.0f;
    const Scale scale { range, plot.getY() + 14.0f, plot.getHeight() - 14.0f };
    const auto font = largeScale ? getFont (11.5f, 400, 0.0f) : getFont (8.5f / 1.22f, 500, 0.0f);

    std::vector<DrawnText> labels;
    // The large scale gives nine levels, 0 to -48, and the small one six, 0 to -30.
    for (int level = 0; level >= -(int) range; level -= 6)
    {
        const float yL = scale.levelY ((float) level);
        // The lowest level lies on the area's bottom edge: its label stays above it.
        if (largeScale)
            labels.emplace_back (juce::String (level),
                                 juce::Rectangle<float> (plot.getRight() - labelColumn - 12.0f, juce::jmin (area.getBottom() - 15.0f, yL - 7.0f), 30.0f, 14.0f),
                                 font, juce::Justification::centredRight);
        else
            labels.emplace_back (juce::String (level),
                                 juce::Rectangle<float> (area.getRight() - labelColumn + 5.0f, juce::jmin (area.getBottom() - 10.0f, yL - 5.0f), 21.0f, 10.0f),
                                 font, juce::Justification::centredLeft);
    }
    // The caption ends 8 px below the plot's top and the label "0" starts 9 px below it, so the
    // two do not overlap.
    if (! largeScale)
        labels.emplace_back ("dB", juce::Rectangle<float> (area.getRight() - labelColumn + 5.0f, plot.getY() - 1.0f, 21.0f, 9.0f), font,
                             juce::Justification::centredLeft);
    return labels;
}

void drawLevelGraph (juce::Graphics& g, juce::Rectangle<float> area, const GraphPalette& palette,
                     const float* input, const float* output, const float* reduction, int count, int start,
                     float current, int timeLineStep, bool largeScale, float marker,
                     const BrightnessProbe& probe, int layers, bool readout)
{
    const juce::Graphics::ScopedSaveState callersState (g);
    const auto ink = palette.graphInk;
    const float range = largeScale ? 48.0f : 30.0f;
    const auto plot = largeScale ? area : area.withWidth (juce::jmax (area.getWidth() - 28.0f, 0.0f));
    const Scale scale { range, plot.getY() + 14.0f, plot.getHeight() - 14.0f };

    // On the small scale graphLabels alone draws nothing, because both branches inside ask for
    // graphGrid there.
    if ((layers & (graphGrid | graphLabels)) != 0)
    {
        for (int level = 0; level >= -(int) range; level -= 6)
        {
            const float yL = scale.levelY ((float) level);
            if (largeScale && (layers & graphGrid) != 0)
                drawFadingLine (g, plot, yL, level == 0 ? 0.4f : 0.24f, ink, probe);
            else if (! largeScale && (layers & graphGrid) != 0)
            {
                g.setColour (ink.withAlpha (level == 0 ? 0.3f : 0.14f));
                g.fillRect (juce::Rectangle<float> (plot.getX(), yL, plot.getWidth(), 1.0f));
            }
        }

        // The large scale's labels are a layer of their own; the small scale's come with its grid.
        if ((layers & (largeScale ? graphLabels : graphGrid)) != 0)
            for (const auto& label : levelGraphLabels (area, largeScale))
            {
                g.setFont (label.font);
                g.setColour (ink.withAlpha (label.text == "dB" ? 0.6f : 0.75f));
                g.drawText (label.text, label.area, label.justification, true);
            }
    }

    // The marker, the time lines and the readout go with the traces: without graphTraces none is
    // drawn, even when readout is set.
    if ((layers & graphTraces) == 0)
        return;

    if (largeScale)
    {
        // A marker outside the scale is left out rather than pinned to an edge, where it would
        // show a wrong level.
        if (std::isfinite (marker) && marker >= -range && marker <= 0.0f)
        {
            // Rounding and adding half a pixel centres the 1 px line on one pixel row; otherwise
            // it would blur over two.
            const float my = (float) juce::roundToInt (scale.levelY (marker)) + 0.5f;
            const float dashes[] = { 6.0f, 4.0f };
            g.setColour (ink.withAlpha (0.55f));
            g.drawDashedLine (juce::Line<float> (plot.getX(), my, plot.getRight(), my), dashes, 2, 1.0f);
        }
    }
    else if (timeLineStep > 0 && count > 0)
    {
        // Time lines are counted back from the right edge, where the newest value is: 300 values
        // with a step of 50 give lines at 50, 100, 150, 200 and 250 values back.
        const float dx = plot.getWidth() / (float) count;
        g.setColour (ink.withAlpha (0.1f));
        for (int k = timeLineStep; k < count; k += timeLineStep)
        {
            const float x = plot.getRight() - (float) k * dx;
            for (float y = plot.getY(); y < plot.getBottom(); y += 9.0f)
                g.fillRect (juce::Rectangle<float> (x, y, 1.0f, 5.0f));
        }
    }

    juce::Graphics::ScopedSaveState saved (g);
    // Cuts off what the scale lets run past the bottom. The extra row keeps a stroke lying on the
    // bottom edge visible.
    g.reduceClipRegion (juce::Rectangle<float> (plot.getX(), plot.getY(), plot.getWidth(), plot.getHeight() + 1.0f).toNearestInt());

    // A single value has no width to span and would make tracePath divide by zero.
    if (count >= 2)
    {
        // The thickness here must match the one given to fillAndStroke, or the test could skip a
        // stroke that shows. The casts choose the alpha overload that counts 0..255; a float is
        // read as 0..1.
        if (input != nullptr && traceMayReach (g, input, count, plot, false, scale, plot.getBottom(), 1.2f))
            fillAndStroke (g, tracePath (input, count, start, plot, false, scale), plot, plot.getBottom(),
                           palette.lightInk ? juce::Colours::white.withAlpha (0.1f) : ink.withAlpha ((juce::uint8) 23),
                           ink.withAlpha ((juce::uint8) 153), 1.2f);
        if (output != nullptr && traceMayReach (g, output, count, plot, false, scale, plot.getBottom(), 1.4f))
            fillAndStroke (g, tracePath (output, count, start, plot, false, scale), plot, plot.getBottom(),
                           ink.withAlpha ((juce::uint8) 66), ink.withAlpha ((juce::uint8) 242), 1.4f);
        // The reduction fill hangs from the 0 dB line, so its base is y0 and not the plot's
        // bottom. Drawn last, it lies over the other two.
        if (reduction != nullptr && traceMayReach (g, reduction, count, plot, true, scale, scale.y0, 1.6f))
            fillAndStroke (g, tracePath (reduction, count, start, plot, true, scale), plot, scale.y0,
                           palette.graphAccent.withAlpha ((juce::uint8) 20), palette.graphAccent.withAlpha ((juce::uint8) 242), 1.6f);
    }

    if (readout)
    {
        // current is negative while gain is reduced, unlike the values of the reduction series:
        // -3.2 shows "GR 3.2 dB". Positive values and NaN show 0.0.
        const float shown = std::isnan (current) ? 0.0f : juce::jmax (-current, 0.0f);
        g.setFont (getFont (9.0f / 1.22f, 500, 0.06f));
        g.setColour (palette.graphAccent);
        g.drawText ("GR " + juce::String (shown, 1) + " dB",
                    juce::Rectangle<float> (plot.getRight() - 110.0f, plot.getY() + 2.0f, 104.0f, 11.0f),
                    juce::Justification::centredRight, true);
    }
}
} // namespace brovane
