#include "controls/VUMeter.h"

#include "controls/LevelGraph.h"
#include "skin/CircuitSkin.h"
#include "skin/Typefaces.h"
#include "skin/VuFaces.h"

#include <cmath>
#include <limits>

namespace brovane
{
namespace
{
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
    startTimer (timerIntervalMs);
}

VUMeter::~VUMeter()
{
    stopTimer();
}

void VUMeter::setSource (std::function<float()> newSource)
{
    source = std::move (newSource);
}

void VUMeter::timerCallback()
{
    if (source)
        value = source();

    if (std::abs (value - shownValue) > 0.005f || graphMode)
        repaint();
    shownValue = value;
}

const CircuitSkin& VUMeter::currentSkin() const noexcept
{
    return skin != nullptr ? *skin : *circuitSkin (0);
}

juce::Rectangle<float> VUMeter::faceArea() const noexcept
{
    const float iw = (float) juce::jmax (0, getWidth() - 32);
    const float ih = (float) juce::jmax (0, getHeight() - 32);
    const float fh = juce::jmin (iw * 0.391f, ih);
    return juce::Rectangle<float> (16.0f, 16.0f + (ih - fh) / 2.0f, iw, fh).toNearestInt().toFloat();
}

float VUMeter::needleAngle (float db) const noexcept
{
    const int mode = currentSkin().style == 1 ? 1 : 0;
    const float d = std::isnan (db) ? -50.0f : juce::jlimit (-50.0f, 0.0f, db);
    return juce::degreesToRadians (vuScaleFraction (d, mode) * 55.4f - 27.7f);
}

float VUMeter::curveOutput (float in) const noexcept
{
    if (curveTableValid)
    {
        const float position = juce::jlimit (0.0f, (float) (curveTableSize - 1), (in + 60.0f) * 1.5f);
        const int i = juce::jmin ((int) position, curveTableSize - 2);
        const float t = position - (float) i;
        return curveTable[(size_t) i] + (curveTable[(size_t) i + 1] - curveTable[(size_t) i]) * t;
    }

    const float t = curveThreshold;
    const float r = juce::jmax (curveRatio, 1.0f);
    const float k = juce::jmax (curveKnee * 24.0f, 0.5f);
    const float over = in - t;
    if (over <= -k / 2.0f)
        return in;
    if (over >= k / 2.0f)
        return t + over / r;
    const float x = over + k / 2.0f;
    return in + (1.0f / r - 1.0f) * x * x / (2.0f * k);
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto& s = currentSkin();
    const auto face = faceArea();

    drawMeterLadder (g, s, getLocalBounds().toFloat());
    drawMeterBezel (g, face);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (face.toNearestInt());
        drawMeterWindow (g, s, face);

        if (graphMode)
            paintTransferGraph (g, face);
        else
            paintNeedleFace (g, face);

        drawNeedle (g, face);
    }

    const juce::Rectangle<float> plate (208.5f, 25.5f, 195.0f, 21.0f);
    g.setColour (juce::Colour (0xff231a0c).withAlpha (0.25f));
    g.fillRoundedRectangle (plate, 3.0f);
    g.setColour (juce::Colour (0xff4a3a20));
    g.drawRoundedRectangle (plate, 3.0f, 1.5f);
}

void VUMeter::paintNeedleFace (juce::Graphics& g, juce::Rectangle<float> face)
{
    const auto& s = currentSkin();
    const bool light = s.style == 2;
    const auto faceColour = vuScaleColourFor (s.style);
    drawVuFace (g, face, faceColour, 1.0f, 1.0f, s.style == 1 ? 1 : 0);

    const float unit = juce::jmin (face.getHeight() / 391.0f, face.getWidth() / 1000.0f);
    const juce::Point<float> pivot (face.getCentreX(), face.getY() + designPivotY * unit);

    if (label.isNotEmpty())
    {
        const juce::Rectangle<float> box (face.getCentreX() - 200.0f * unit, face.getBottom() - 15.0f - 44.0f * unit,
                                          400.0f * unit, 44.0f * unit);
        g.setFont (getFont (36.0f * unit / 1.22f, 700, 0.0f).withExtraKerningFactor (0.12f));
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
        arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, needleAngle (-zoneHigh), needleAngle (-zoneLow), true);
        g.setColour (juce::Colour (0xffe2a44a).withAlpha (0.42f));
        g.strokePath (arc, juce::PathStrokeType (10.0f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const float a = needleAngle (shownValue);
    const auto tip = pivot + juce::Point<float> (std::sin (a), -std::cos (a)) * (designNeedleLength * unit);
    const float thickness = face.getWidth() * 0.0032f;
    const juce::Point<float> shadowOffset (2.0f, 2.5f);

    g.setColour (juce::Colours::black.withAlpha (light ? 0.45f : 0.28f));
    g.drawLine (juce::Line<float> (tip + shadowOffset, pivot + shadowOffset), thickness);

    const auto tipColour = light ? juce::Colour (0xfff4f4f2) : juce::Colour (0xff0e0d0c);
    const auto pivotColour = light ? juce::Colour (0xffc9cacc) : juce::Colour (0xff332e29);
    g.setGradientFill (juce::ColourGradient (tipColour, tip, pivotColour, pivot, false));
    g.drawLine (juce::Line<float> (pivot, tip), thickness);
}

void VUMeter::paintTransferGraph (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& s = currentSkin();
    const auto palette = graphPaletteFor (s);
    const auto ink = palette.graphInk;
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    drawMeterWindow (g, s, r);
    if (! palette.lightInk)
    {
        g.setColour (juce::Colours::black.withAlpha (0.05f));
        g.fillRect (r);
    }

    drawGraphPanel (g, palette, { x + 8.0f, y + 42.0f, 148.0f, juce::jmax (h - 50.0f, 0.0f) });
    drawGraphPanel (g, palette, { x + 164.0f, y + 42.0f, juce::jmax (w - 172.0f, 0.0f), juce::jmax (h - 50.0f, 0.0f) });

    const juce::Rectangle<float> plot (x + 14.0f, y + 48.0f, 136.0f, juce::jmax (h - 62.0f, 0.0f));
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const auto pointOf = [&] (float in) {
        const float out = curveOutput (in);
        const float f = std::isnan (out) ? 1.0f : juce::jlimit (0.0f, 1.0f, -out / 60.0f);
        return juce::Point<float> (px + (in + 60.0f) / 60.0f * pw, py + f * ph);
    };

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot.toNearestInt());

        g.setColour (ink.withAlpha (0.12f));
        for (int i = 1; i < 5; ++i)
        {
            g.fillRect (juce::Rectangle<float> (px + pw * (float) i / 5.0f, py, 1.0f, ph));
            g.fillRect (juce::Rectangle<float> (px, py + ph * (float) i / 5.0f, pw, 1.0f));
        }

        juce::Path curve;
        for (int i = 0; i < curveTableSize; ++i)
        {
            const auto p = pointOf ((float) i * 60.0f / 90.0f - 60.0f);
            if (i == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
        juce::Path area (curve);
        area.lineTo (plot.getRight(), plot.getBottom());
        area.lineTo (plot.getX(), plot.getBottom());
        area.closeSubPath();
        g.setColour (ink.withAlpha (0.2f));
        g.fillPath (area);
        g.setColour (ink.withAlpha (0.9f));
        g.strokePath (curve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        if (curveThreshold > -60.0f)
        {
            const float tx = px + (curveThreshold + 60.0f) / 60.0f * pw;
            g.setColour (ink.withAlpha (0.25f));
            for (float dy = py; dy < plot.getBottom(); dy += 9.0f)
                g.fillRect (juce::Rectangle<float> (tx, dy, 1.0f, 5.0f));
        }

        const float in = std::isnan (inputLevel) ? -60.0f : juce::jlimit (-60.0f, 0.0f, inputLevel);
        const auto dot = pointOf (in);
        g.setColour (ink.withAlpha (0.9f));
        g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dot), 1.4f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre (dot));
    }

    const auto inner = historyArea (r);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (inner.toNearestInt());
    drawLevelGraph (g, inner, palette, historyInput.data(), historyOutput.data(), historyReduction.data(), historyLength,
                    juce::jlimit (0, historyLength - 1, historyWrite), shownValue, 60, false,
                    std::numeric_limits<float>::quiet_NaN(), {}, graphGrid | graphTraces, true);
}
juce::Rectangle<float> VUMeter::historyArea (juce::Rectangle<float> face) noexcept
{
    return juce::Rectangle<float> (face.getX() + 169.0f, face.getY() + 47.0f, juce::jmax (face.getWidth() - 182.0f, 0.0f),
                                   juce::jmax (face.getHeight() - 60.0f, 0.0f))
        .toNearestInt()
        .toFloat();
}

std::vector<DrawnText> VUMeter::drawnTexts() const
{
    if (! graphMode)
        return {};
    const auto area = historyArea (faceArea());
    auto texts = levelGraphLabels (area, false);
    for (auto& text : texts)
        text.clip = area;
    return texts;
}
} // namespace brovane
