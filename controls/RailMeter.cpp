/*
 * Polls gain-reduction readings, turns them and the output levels into rail pictures, and repaints
 * just the rows that differ. A timer tick stores the clamped readings and calls
 * repaintChangedRails, which compares each new picture with the one last asked for. Painting
 * derives the pictures again from the same public fields, so both paths must go through pictureOf
 * to agree. Level fields are written from outside and show up at the next comparison or paint.
 */
#include "controls/RailMeter.h"

#include "controls/PaintCaching.h"
#include "processor/published/ProcessorReadings.h"
#include "skin/VuFaces.h"

namespace brovane
{
namespace
{
constexpr juce::uint32 grColour = 0xffbd2f1b;

// Each of red, green and blue moved toward white: 255 - (255 - c) * 20 / 29, truncated.
juce::Colour brightened (juce::Colour c) noexcept
{
    // A red of 189 becomes 255 - 66 * 20 / 29 = 210, while 255 stays 255.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - (int) v) * 20 / 29); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// The result is the empty share above the fill: -15 dB gives 0.25, 0 dB and above give 0 (a full
// rail), -60 dB and below give 1. NaN counts as silence.
float levelFraction (float db) noexcept
{
    return std::isnan (db) ? 1.0f : juce::jlimit (0.0f, 1.0f, -db / 60.0f);
}
} // namespace

float railFraction (float gainReductionDb) noexcept
{
    // Reduction is positive but lies on the negative side of the scale, hence the sign change.
    // Dividing by the travel down to -30 makes 30 dB come out as exactly 1.
    const float v = vuScaleFraction (-gainReductionDb, 0);
    const float v30 = vuScaleFraction (-30.0f, 0);
    return juce::jlimit (0.0f, 1.0f, (1.0f - v) / (1.0f - v30));
}

void drawRail (juce::Graphics& g, juce::Rectangle<float> area, bool levelStyle, float fraction,
               float marker, bool clip)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xff050505), x, juce::Colour (0xff070706), x + w));
    g.fillRoundedRectangle (area, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, y + h, w - 2.0f, 1.0f));

    // For a rail 200 high at y 0 and a fraction of 0.25, a level fill runs from 50 to 200 and a
    // gain-reduction fill from 0 to 50.
    const float top = levelStyle ? y + h * fraction : y;
    const float height = levelStyle ? (y + h) - top : h * fraction;

    if (height > 0.5f)
    {
        const juce::Rectangle<float> segment (x + 1.0f, top, w - 2.0f, height);
        // The rounded clip keeps the fill and its glow inside the rail. It ends with this block,
        // so the marker and the glass are drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path railShape;
        railShape.addRoundedRectangle (area, 2.0f);
        g.reduceClipRegion (railShape);

        if (levelStyle)
        {
            // The gradient spans the whole rail, not the fill, so a colour stays at its level as
            // the fill moves. On the 60 dB travel the inner stops lie at -3, -3.5, -14 and -30 dB.
            juce::ColourGradient grad = juce::ColourGradient::vertical (juce::Colour (0xffd8402c), y, juce::Colour (0xff2f8f44), y + h);
            grad.addColour (0.05, juce::Colour (0xffd8402c));
            grad.addColour (0.0583333, juce::Colour (0xffd9c03a));
            grad.addColour (0.2333333, juce::Colour (0xff7fbf3f));
            grad.addColour (0.5, juce::Colour (0xff3f9f48));
            g.setGradientFill (grad);
            g.fillRoundedRectangle (segment, 1.0f);
        }
        else
        {
            g.setColour (juce::Colour (grColour));
            g.fillRoundedRectangle (segment, 1.0f);
            g.setColour (juce::Colour (grColour).withAlpha (0.3f));
            // This outline reaches a little over 2 pixels past the fill's moving end; the margins
            // in repaintRows must stay large enough to include it.
            g.drawRoundedRectangle (juce::Rectangle<float> (x - 0.5f, top - 1.5f, juce::jmax (0.0f, w + 1.0f),
                                                            juce::jmax (0.0f, height + 3.0f)),
                                    2.0f, 1.5f);
        }
    }

    if (marker >= 0.0f)
    {
        const float my = y + h * marker;
        if (levelStyle)
        {
            g.setColour (clip ? juce::Colour (0xffff5a40) : juce::Colours::white.withAlpha (0.8f));
            g.fillRect (juce::Rectangle<float> (x, my - 0.5f, w, 1.5f));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient::vertical (brightened (juce::Colour (grColour)), my,
                                                               juce::Colour (grColour), my + 1.5f));
            g.fillRect (juce::Rectangle<float> (x, my, w, 1.5f));
        }
    }

    // The glass goes on last because it has to tint the fill and the marker as well as the empty
    // rail.
    juce::ColourGradient glass = juce::ColourGradient::horizontal (juce::Colours::black.withAlpha (0.35f), x,
                                                                   juce::Colours::black.withAlpha (0.3f), x + w);
    glass.addColour (0.45, juce::Colours::white.withAlpha (0.07f));
    g.setGradientFill (glass);
    g.fillRoundedRectangle (area, 2.0f);
}

//==============================================================================================
GrRailMeter::GrRailMeter() = default;

GrRailMeter::~GrRailMeter()
{
    // The callback calls the source, so polling stops before the source is released.
    stopTimer();
    source = nullptr;
}

void GrRailMeter::setSource (Source newSource)
{
    source = std::move (newSource);
    // Polling starts even for an empty source; the callback then returns early and the last
    // readings stay.
    startTimer (timerIntervalMs);
}

void GrRailMeter::timerCallback()
{
    if (! source)
        return;

    float a = 0.0f, b = 0.0f, pa = 0.0f, pb = 0.0f;
    source (a, b, pa, pb);
    // NaN needs its own test since jlimit does not stop it. Negative readings become 0.
    const auto clampDb = [] (float v) { return std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 30.0f, v); };
    railA = clampDb (a);
    railB = clampDb (b);
    peakA = clampDb (pa);
    peakB = clampDb (pb);

    repaintChangedRails();
}

juce::Rectangle<float> GrRailMeter::railArea (int rail) const noexcept
{
    constexpr float offsets[] = { 0.0f, 16.0f, 41.0f, 57.0f };
    // The four rails span 57 + 13 = 70 pixels, so starting 35 left of the middle centres them. In
    // a width of 100 they run from 15 to 85.
    const float x0 = (float) getWidth() / 2.0f - 35.0f;
    return { x0 + offsets[juce::jlimit (0, 3, rail)], 0.0f, 13.0f, (float) getHeight() };
}

GrRailMeter::RailPicture GrRailMeter::pictureOf (int rail) const noexcept
{
    if (rail < 2)
        return { railFraction (rail == 0 ? railA : railB), railFraction (rail == 0 ? peakA : peakB), false };
    const float level = rail == 2 ? levelLeft : levelRight;
    const float peak = rail == 2 ? levelPeakLeft : levelPeakRight;
    // A held peak of -99 dB or less has no marker. A peak of -6 dB puts it at 0.1 of the height,
    // and one above -0.1 dB also takes the clip colour.
    return { levelFraction (level), peak > -99.0f ? levelFraction (peak) : -1.0f, peak > -0.1f };
}

void GrRailMeter::repaintChangedRails()
{
    // Leaving before asked is updated keeps the comparison based on the last picture handled while
    // visible.
    if (! isVisible())
        return;

    // A fill changes the rows about its moving end (with the glow of a gain-reduction fill), a
    // marker the rows it leaves and those it takes; the rest of a rail stays as it is.
    const auto repaintRows = [this] (juce::Rectangle<float> rail, float from, float to) {
        const float top = juce::jmin (from, to) - 3.0f, bottom = juce::jmax (from, to) + 4.0f;
        const auto area = juce::Rectangle<float> (rail.getX() - 2.0f, top, rail.getWidth() + 4.0f, bottom - top)
                              .getSmallestIntegerContainer()
                              .getIntersection (getLocalBounds());
        // An area hidden by an opaque cover is skipped, yet its new picture is still recorded as
        // asked for.
        if (! area.isEmpty() && ! isHiddenFromAbove (*this, area))
            repaint (area);
    };

    for (int rail = 0; rail < 4; ++rail)
    {
        const auto now = pictureOf (rail);
        auto& was = asked[(size_t) rail];
        const auto area = railArea (rail);
        const float h = area.getHeight();
        if (! askedAny)
            repaintRows (area, 0.0f, h);
        else
        {
            // Exact comparison works here because unchanged readings go through the same
            // arithmetic and give identical floats.
            if (now.fraction != was.fraction)
                repaintRows (area, h * was.fraction, h * now.fraction);
            // The old marker's rows are repainted to erase it and the new one's to show it; a
            // negative marker occupies no rows.
            if (now.marker != was.marker || now.clip != was.clip)
                for (const float m : { was.marker, now.marker })
                    if (m >= 0.0f)
                        repaintRows (area, h * m, h * m);
        }
        was = now;
    }
    askedAny = true;
}

void GrRailMeter::paint (juce::Graphics& g)
{
    for (int rail = 0; rail < 4; ++rail)
    {
        // Reads the current fields rather than asked, so a paint the window system requests is up
        // to date too.
        const auto picture = pictureOf (rail);
        drawRail (g, railArea (rail), rail >= 2, picture.fraction, picture.marker, picture.clip);
    }
}

GrRailMeter::Source railSourceOf (const RailReadingSource& processor)
{
    return [&processor] (float& a, float& b, float& peakA, float& peakB) {
        // One reading supplies all four values, so they belong together. A reduction of 12 dB at
        // activity 0.5 is shown as 6 dB.
        const auto r = processor.readRails();
        a = r.railA * r.activity;
        b = r.railB * r.activity;
        peakA = r.markerA * r.activity;
        peakB = r.markerB * r.activity;
    };
}
} // namespace brovane
