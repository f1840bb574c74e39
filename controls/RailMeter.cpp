#include "controls/RailMeter.h"

#include "processor/TarnelCompressorProcessor.h"
#include "skin/VuFaces.h"

namespace brovane
{
namespace
{
constexpr juce::uint32 grColour = 0xffbd2f1b;

// Each of red, green and blue moved toward white: 255 - (255 - c) * 20 / 29, truncated.
juce::Colour brightened (juce::Colour c) noexcept
{
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - (int) v) * 20 / 29); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

float levelFraction (float db) noexcept
{
    return std::isnan (db) ? 1.0f : juce::jlimit (0.0f, 1.0f, -db / 60.0f);
}
} // namespace

float railFraction (float gainReductionDb) noexcept
{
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

    const float top = levelStyle ? y + h * fraction : y;
    const float height = levelStyle ? (y + h) - top : h * fraction;

    if (height > 0.5f)
    {
        const juce::Rectangle<float> segment (x + 1.0f, top, w - 2.0f, height);
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path railShape;
        railShape.addRoundedRectangle (area, 2.0f);
        g.reduceClipRegion (railShape);

        if (levelStyle)
        {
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
    stopTimer();
    source = nullptr;
}

void GrRailMeter::setSource (Source newSource)
{
    source = std::move (newSource);
    startTimer (timerIntervalMs);
}

void GrRailMeter::timerCallback()
{
    if (! source)
        return;

    float a = 0.0f, b = 0.0f, pa = 0.0f, pb = 0.0f;
    source (a, b, pa, pb);
    const auto clampDb = [] (float v) { return std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 30.0f, v); };
    railA = clampDb (a);
    railB = clampDb (b);
    peakA = clampDb (pa);
    peakB = clampDb (pb);

    if (isVisible())
        repaint();
}

void GrRailMeter::paint (juce::Graphics& g)
{
    constexpr float railWidth = 13.0f;
    const float h = (float) getHeight();
    const float x0 = (float) getWidth() / 2.0f - 35.0f;

    drawRail (g, { x0, 0.0f, railWidth, h }, false, railFraction (railA), railFraction (peakA), false);
    drawRail (g, { x0 + 16.0f, 0.0f, railWidth, h }, false, railFraction (railB), railFraction (peakB), false);

    const auto levelRail = [&] (float x, float level, float peak) {
        const float marker = peak > -99.0f ? levelFraction (peak) : -1.0f;
        drawRail (g, { x, 0.0f, railWidth, h }, true, levelFraction (level), marker, peak > -0.1f);
    };
    levelRail (x0 + 41.0f, levelLeft, levelPeakLeft);
    levelRail (x0 + 57.0f, levelRight, levelPeakRight);
}

GrRailMeter::Source railSourceOf (TarnelCompressorProcessor& processor)
{
    return [&processor] (float& a, float& b, float& peakA, float& peakB) {
        const float ramp = processor.activity.load (std::memory_order_relaxed);
        a = processor.railA.load (std::memory_order_relaxed) * ramp;
        b = processor.railB.load (std::memory_order_relaxed) * ramp;
        peakA = processor.railMarkerA.load (std::memory_order_relaxed) * ramp;
        peakB = processor.railMarkerB.load (std::memory_order_relaxed) * ramp;
    };
}
} // namespace brovane
