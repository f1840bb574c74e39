// The knob's painting: caption line, the four scale styles and the layered knob.
#include "controls/LabeledKnob.h"

#include "controls/KnobValueText.h"
#include "skin/EngravedText.h"
#include "skin/KnobArt.h"
#include "skin/KnobRendering.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace
{
const juce::Justification centred = juce::Justification::centred;

float positionOf (int index, int count)
{
    return count < 2 ? 0.5f : (float) index / (float) (count - 1);
}

bool isTextLabel (const juce::String& label)
{
    return label.isNotEmpty() && ! brovane::isNumericLabel (label);
}

float labelWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

float LabeledKnob::angleOf (float position) const noexcept
{
    return 2.0f * halfRangeDegrees * position - halfRangeDegrees;
}

juce::Point<float> LabeledKnob::pointAt (float radius, float degrees) const
{
    const auto centre = knobArea().getCentre();
    const auto theta = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (theta), centre.y - radius * std::cos (theta) };
}

float LabeledKnob::labelPosition (int index) const
{
    if (index >= 0 && (size_t) index < tickPositions.size())
        return tickPositions[(size_t) index];
    return positionOf (index, tickLabels.size());
}

void LabeledKnob::paint (juce::Graphics& g)
{
    const auto kind = resolveKnobKind();
    paintCaption (g);
    if (! hideScale)
        paintScale (g, kind);
    paintKnob (g, kind);
}

//==================================================================================================
void LabeledKnob::paintCaption (juce::Graphics& g)
{
    juce::String text;
    if (typedEditor == nullptr)
        text = isHighlighted() ? formatValue() : caption;

    const auto h = knobSize >= 80.0f ? 16.0f : 13.5f;
    auto font = brovane::getFont (h / 1.22f, 400).withExtraKerningFactor (0.07f);
    if (font.getStringWidthFloat (text) > (float) getWidth() - 6.0f)
        font = brovane::getFont (13.0f / 1.22f, 400).withExtraKerningFactor (0.04f);

    const auto area = captionArea();
    if (captionBelow && ! captionBelowSuppressed && leaderLine && ! bareKnob)
    {
        const auto yc = knobArea().getCentreY();
        g.setColour (juce::Colours::white.withAlpha (0.82f));
        g.fillRect (juce::Rectangle<float> ((float) getWidth() * 0.5f - 0.75f, yc, 1.5f, area.getY() - 2.0f - yc));
    }
    brovane::drawEngravedText (g, getSkin(), text, area, centred, font, 1.0f);
}

void LabeledKnob::paintScale (juce::Graphics& g, int kind)
{
    const auto& s = getSkin();
    if (kind == 14)
        paintTextRing (g);
    else if (s.style == 4 && stepPositions.empty() && tickLabels.size() >= 2)
        paintMeterScale (g);
    else if (s.style == 5)
        paintRoundedScale (g);
    else
        paintDotRing (g, kind);
}

void LabeledKnob::paintTextRing (juce::Graphics& g)
{
    const auto font = brovane::getFont ((knobSize >= 74.0f ? 12.0f : 10.0f) / 1.22f, 400);
    const auto radius = fitLabelRadius (font, box() * 0.35f, 0.0f, true);
    drawLabelRing (g, font, radius, true);
}

void LabeledKnob::paintMeterScale (juce::Graphics& g)
{
    const auto& s = getSkin();
    const auto b = box();
    for (int i = 0; i <= 50; ++i)
    {
        const bool major = i % 5 == 0;
        const auto degrees = (float) i * 270.0f / 50.0f - 135.0f;
        g.setColour (s.tickColour.withAlpha (major ? 0.92f : 0.62f));
        const auto inner = pointAt (b * 0.302f, degrees);
        const auto outer = pointAt (b * (major ? 0.398f : 0.378f), degrees);
        g.drawLine ({ inner, outer }, major ? std::max (knobSize * 0.017f, 1.5f) : std::max (knobSize * 0.01f, 1.0f));
    }

    bool anyText = false;
    for (const auto& label : tickLabels)
        anyText = anyText || isTextLabel (label);

    if (anyText)
    {
        const auto font = brovane::getFont ((knobSize >= 74.0f ? 12.0f : 10.0f) / 1.22f, 400);
        drawLabelRing (g, font, fitLabelRadius (font, b * 0.35f, b * 0.398f + 3.0f, false), false);
        return;
    }

    const auto font = brovane::getFont ((knobSize >= 74.0f ? 13.0f : 11.0f) / 1.22f, 400);
    if (scaleLabelsAtTicks)
    {
        for (int i = 0; i < tickLabels.size(); ++i)
        {
            const auto& label = tickLabels[i];
            const bool end = i == 0 || i == tickLabels.size() - 1;
            if (label.isEmpty() || (! end && ! brovane::isNumericLabel (label)))
                continue;
            const auto p = pointAt (b * 0.455f, 270.0f * labelPosition (i) - 135.0f);
            brovane::drawEngravedText (g, s, label, { p.x - 24.0f, p.y - 6.0f, 48.0f, 12.0f }, centred, font, 1.0f);
        }
        return;
    }

    const bool percentScale = tickLabels.contains ("25") && tickLabels.contains ("75") && tickLabels.contains ("100");
    for (int i = 0; i <= 10; ++i)
    {
        const bool end = i == 0 || i == 10;
        if (! end && (i >= tickLabels.size() || ! brovane::isNumericLabel (tickLabels[i])))
            continue;
        const auto v = percentScale ? 10.0 * i : slider.proportionOfLengthToValue (i / 10.0);
        const auto degrees = 27.0f * (float) i - 135.0f;
        const auto p = pointAt (b * 0.455f, degrees);
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), p.x, p.y));
        brovane::drawEngravedText (g, s, brovane::scaleNumeral (v), { p.x - 24.0f, p.y - 6.0f, 48.0f, 12.0f },
                                   centred, font, 1.0f);
    }
}

void LabeledKnob::paintRoundedScale (juce::Graphics& g)
{
    const auto& s = getSkin();
    const auto b = box();
    const juce::Font font ("Arial Rounded MT Bold", knobSize >= 74.0f ? 12.6f : 10.5f, juce::Font::plain);
    const auto r5 = b * 0.345f;
    const auto rt = fitLabelRadius (font, r5, 0.0f, false);

    const auto drawLabel = [&] (const juce::String& text, float position) {
        const bool numeric = brovane::isNumericLabel (text);
        const auto degrees = angleOf (position);
        const auto p = pointAt (numeric ? r5 : rt, degrees);
        juce::Graphics::ScopedSaveState saved (g);
        if (numeric && std::cos (juce::degreesToRadians (degrees)) >= 0.0f)
            g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), p.x, p.y));
        brovane::drawEngravedText (g, s, text, { p.x - 24.0f, p.y - 7.0f, 48.0f, 14.0f }, centred, font, 1.0f);
    };
    const auto drawDot = [&] (float position) {
        const auto p = pointAt (r5, angleOf (position));
        const auto d = std::max (knobSize * 0.037f, 3.0f);
        const auto thickness = std::max (knobSize * 0.012f, 1.1f);
        const juce::Rectangle<float> circle (p.x - d * 0.5f, p.y - d * 0.5f, d, d);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
        g.drawEllipse (circle.translated (0.0f, 0.8f), thickness);
        g.setColour (s.labelColour);
        g.drawEllipse (circle, thickness);
    };

    const bool stepped = ! stepPositions.empty();
    int n = 0;
    if (stepped)
        n = (int) stepPositions.size();
    else if (tickLabels.size() >= 2 && tickLabels.size() <= 11)
        n = tickLabels.size();

    if (n == 0)
    {
        for (int i = 0; i <= 10; ++i)
        {
            drawLabel (brovane::scaleNumeral (slider.proportionOfLengthToValue (i / 10.0)), (float) i / 10.0f);
            if (i < 10)
                drawDot (((float) i + 0.5f) / 10.0f);
        }
        return;
    }

    const auto itemPosition = [&] (int i) {
        if (stepped)
            return i < (int) stepPositions.size() ? stepPositions[(size_t) i] : 0.0f;
        if ((size_t) i < tickPositions.size())
            return tickPositions[(size_t) i];
        return positionOf (i, n);
    };
    const bool showAll = n >= 6 || altArt11;
    for (int i = 0; i < n; ++i)
    {
        const bool end = i == 0 || i == n - 1;
        if (i < tickLabels.size() && tickLabels[i].isNotEmpty()
            && (showAll || stepped || end || brovane::isNumericLabel (tickLabels[i])))
            drawLabel (tickLabels[i], itemPosition (i));
        if (! altArt11 && i < n - 1)
            drawDot ((itemPosition (i) + itemPosition (i + 1)) * 0.5f);
    }
}

void LabeledKnob::paintDotRing (juce::Graphics& g, int kind)
{
    const auto& s = getSkin();
    const auto b = box();
    const bool plainDigital = s.style == 7 && kind == 3;
    const bool stepped = ! stepPositions.empty();

    if (! plainDigital && ! bareKnob)
    {
        const auto ds = s.style == 2 ? std::max (knobSize * 0.057f, 3.0f) : std::max (knobSize * 0.028f, 2.6f);
        const auto rd = (s.style == 2 ? b * 0.305f : b * 0.328f) * dotRadiusScale;
        const auto drawDot = [&] (float position) {
            const auto p = pointAt (rd, angleOf (position));
            const juce::Rectangle<float> dot (p.x - ds * 0.5f, p.y - ds * 0.5f, ds, ds);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillEllipse (dot.translated (0.0f, 1.0f));
            g.setColour (s.tickColour);
            g.fillEllipse (dot);
        };
        if (stepped)
            for (auto p : stepPositions)
                drawDot (p);
        else if (dotCount >= 2) // one dot has no position on the sweep
            for (int i = 0; i < dotCount; ++i)
                drawDot ((float) i / (float) (dotCount - 1));
    }

    const auto radius = b * 0.415f * labelRadiusScale;
    const auto h = labelFontSize > 0.0f ? labelFontSize : (knobSize >= 74.0f ? 12.0f : 10.0f);
    const auto font = brovane::getFont (h / 1.22f, 400);
    const auto plainFont = brovane::getFont (12.0f / 1.22f, 400);
    const auto count = tickLabels.size();
    for (int i = 0; i < count; ++i)
    {
        const auto& label = tickLabels[i];
        if (label.isEmpty())
            continue;
        if (! stepped && i != 0 && i != count - 1 && ! brovane::isNumericLabel (label))
            continue;

        auto position = labelPosition (i);
        if (tickPositions.empty() && (size_t) count == stepPositions.size())
            position = stepPositions[(size_t) i];
        const auto p = pointAt (radius, angleOf (position));
        const juce::Rectangle<float> area (p.x - 24.0f, p.y - 6.0f, 48.0f, 12.0f);

        if (plainDigital)
        {
            g.setFont (plainFont);
            g.setColour (juce::Colours::black.withAlpha (0.9f));
            g.drawText (label, area.translated (0.0f, -1.0f), centred, true);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.drawText (label, area.translated (0.0f, 1.0f), centred, true);
            g.setColour (juce::Colour (0xff9aa1a9));
            g.drawText (label, area, centred, true);
        }
        else
        {
            brovane::drawEngravedText (g, s, label, area, centred, font, 1.0f);
        }
    }
}

//==================================================================================================
bool LabeledKnob::ringConsiders (int index, bool withEnds) const
{
    const auto& label = tickLabels[index];
    if (isTextLabel (label))
        return true;
    const bool end = index == 0 || index == tickLabels.size() - 1;
    return withEnds && end && brovane::isNumericLabel (label);
}

float LabeledKnob::fitLabelRadius (const juce::Font& font, float start, float minimumClearance, bool withEnds) const
{
    const auto clearance = std::max (minimumClearance, knobSize * 0.64f + 2.0f);
    auto result = start;
    for (int i = 0; i < tickLabels.size(); ++i)
    {
        if (! ringConsiders (i, withEnds))
            continue;
        const auto halfWidth = labelWidth (font, tickLabels[i]) * 0.5f;
        const auto theta = juce::degreesToRadians (angleOf (labelPosition (i)));
        const auto distance = [&] (float r) {
            const auto dx = std::max (std::abs (r * std::cos (theta)) - 7.0f, 0.0f);
            const auto dy = std::max (std::abs (r * std::sin (theta)) - halfWidth, 0.0f);
            return std::sqrt (dx * dx + dy * dy);
        };
        auto r = start;
        while (distance (r) < clearance && r < start + 40.0f)
            r += 0.5f;
        result = std::max (result, r);
    }
    return result;
}

void LabeledKnob::drawLabelRing (juce::Graphics& g, const juce::Font& font, float radius, bool withEnds) const
{
    for (int i = 0; i < tickLabels.size(); ++i)
    {
        if (! ringConsiders (i, withEnds))
            continue;
        const auto p = pointAt (radius, angleOf (labelPosition (i)));
        brovane::drawEngravedText (g, getSkin(), tickLabels[i], { p.x - 34.0f, p.y - 7.0f, 68.0f, 14.0f }, centred, font, 1.0f);
    }
}

//==================================================================================================
void LabeledKnob::buildCachedLayers (int kind)
{
    const auto b = box();
    const auto side = std::max (8, (int) std::ceil (2.0f * b));
    const juce::Rectangle<float> area (0.0f, 0.0f, b, b);

    backLayer = juce::Image (juce::Image::ARGB, side, side, true);
    {
        juce::Graphics lg (backLayer);
        lg.addTransform (juce::AffineTransform::scale (2.0f));
        brovane::drawKnobBackLayer (lg, kind, area, knobSize, brovane::knobBackArt (kind));
    }
    topLayer = juce::Image (juce::Image::ARGB, side, side, true);
    {
        juce::Graphics lg (topLayer);
        lg.addTransform (juce::AffineTransform::scale (2.0f));
        brovane::drawKnobTopLayer (lg, kind, area, knobSize, brovane::knobTopArt (kind), ! bareKnob);
    }
    layersStale = false;
    layersKind = kind;
}

void LabeledKnob::paintKnob (juce::Graphics& g, int kind)
{
    // The kind is part of the cache too: steps or alternate art can change it.
    if (layersStale || ! backLayer.isValid() || layersKind != kind)
        buildCachedLayers (kind);

    const auto area = knobArea();
    if (kind == 6)
        brovane::drawKnobBackdrop (g, area, knobSize);

    g.drawImage (backLayer, area, juce::RectanglePlacement::stretchToFit);

    const auto q = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto angle = juce::degreesToRadians (angleOf (q));
    const auto capSize = kind == 1 ? knobSize * kind1CapScale : knobSize;
    // Kind 3's value arc is its scale (plain-digital faces draw no dots), so a bare knob leaves
    // it out and shows the face and pointer alone.
    const int variant = kind == 3 ? (bareKnob ? 1 : 0) : capVariant;
    brovane::drawKnobCap (g, kind, area, capSize, angle, variant, brovane::knobCapArt (kind), capParameter);

    g.drawImage (topLayer, area, juce::RectanglePlacement::stretchToFit);
    if (kind == 14)
        brovane::drawKnobPointerOverlay (g, area, knobSize, angle);
}
