// The knob's painting: caption line, the four scale styles and the layered knob. The caption
// and the scale labels are laid out as a list of texts first, kept inside the knob's bounds
// and clear of each other, then painted from that list (drawnTexts reports the same list).
#include "controls/LabeledKnob.h"

#include "controls/KnobValueText.h"
#include "skin/EngravedText.h"
#include "skin/KnobArt.h"
#include "skin/KnobKindTable.h"
#include "skin/KnobRendering.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace
{
const juce::Justification centred = juce::Justification::centred;

// Spreads items evenly over the travel: of five, index 1 lands at 1 / 4 = 0.25. A single item sits
// at the middle, which also avoids dividing by zero.
float positionOf (int index, int count)
{
    return count < 2 ? 0.5f : (float) index / (float) (count - 1);
}

// An empty label counts as neither text nor something to draw, so the label ring skips it.
bool isTextLabel (const juce::String& label)
{
    return label.isNotEmpty() && ! brovane::isNumericLabel (label);
}

// Measures the laid-out glyphs; the -1 takes in the whole line.
float labelWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

// Maps travel 0..1 to degrees from twelve o'clock. With the default half range of 135, position 0
// gives -135, 0.5 gives 0 and 1 gives 135. The cap and the dot scales share it, so they turn
// together when halfRangeDegrees changes.
float LabeledKnob::angleOf (float position) const noexcept
{
    return 2.0f * halfRangeDegrees * position - halfRangeDegrees;
}

// Zero degrees points straight up and angles grow clockwise, which is why x takes the sine and y
// subtracts the cosine: y grows downward on screen. A radius of 100 at 90 degrees lies 100 px
// right of the knob's centre.
juce::Point<float> LabeledKnob::pointAt (float radius, float degrees) const
{
    const auto centre = knobArea().getCentre();
    const auto theta = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (theta), centre.y - radius * std::cos (theta) };
}

double LabeledKnob::valueAtProportion (double proportion) const
{
    // The framework's conversion is not marked const; it only reads the range.
    return const_cast<SnapSlider&> (slider).proportionOfLengthToValue (proportion);
}

float LabeledKnob::dialClearance() const noexcept
{
    // The dial's chrome reaches out to about 0.47 of its image's side; labels keep 3 px more.
    return knobSize * brovane::dialImageScale * 0.47f + 3.0f;
}

// An index without a position of its own falls back to the even spread over all labels. With three
// positions for five labels, index 3 gets 3 / 4 = 0.75.
float LabeledKnob::labelPosition (int index) const
{
    if (index >= 0 && (size_t) index < tickPositions.size())
        return tickPositions[(size_t) index];
    return positionOf (index, tickLabels.size());
}

void LabeledKnob::paint (juce::Graphics& g)
{
    // The kind is resolved once and handed to every step, so labels, marks and knob agree on it
    // within one paint.
    const auto kind = resolveKnobKind();
    // The labels are laid out before the caption because the caption's height depends on where
    // they end up. A hidden scale gives an empty list, and the caption then stays at its place.
    const auto labels = hideScale ? std::vector<brovane::DrawnText> {} : scaleLabelTexts (kind);
    paintCaption (g, captionText (labels));
    if (! hideScale)
        paintScale (g, kind, labels);
    // Painted last, so the knob covers whatever the caption's leader line and the scale leave
    // beneath it.
    paintKnob (g, kind);
}

std::vector<brovane::DrawnText> LabeledKnob::drawnTexts() const
{
    // Must build the texts by the same calls as paint(), or the reported list would differ from
    // what is on screen. The caption comes first in the list, even when its text is empty.
    const auto labels = hideScale ? std::vector<brovane::DrawnText> {} : scaleLabelTexts (resolveKnobKind());
    std::vector<brovane::DrawnText> texts { captionText (labels) };
    texts.insert (texts.end(), labels.begin(), labels.end());
    return texts;
}

//==================================================================================================
brovane::DrawnText LabeledKnob::captionText (const std::vector<brovane::DrawnText>& labels) const
{
    // While the typed editor exists the text stays empty, so nothing is drawn behind the editor;
    // the area is still computed from the caption.
    juce::String text;
    if (typedEditor == nullptr)
        text = isHighlighted() ? formatValue() : caption;
    return { text, captionAreaClearOf (labels), captionFont (text), centred };
}

juce::Font LabeledKnob::captionFont (const juce::String& text) const
{
    // Leaves 3 px on either side when the text is centred. The font is tried in three steps
    // against this room: full size, then the 13 px size with tighter spacing, then that size with
    // no extra spacing. A text too wide even for the last one keeps it.
    const auto room = (float) getWidth() - 6.0f;
    const auto h = knobSize >= 80.0f ? 16.0f : 13.5f;
    auto font = brovane::getFont (h / 1.22f, 400).withExtraKerningFactor (0.07f);
    if (font.getStringWidthFloat (text) > room)
        font = brovane::getFont (13.0f / 1.22f, 400).withExtraKerningFactor (0.04f);
    // A caption still too wide for its column (a long channel caption on a narrow EXPAND
    // column) closes up its letters rather than running into the neighbour's.
    if (font.getStringWidthFloat (text) > room)
        font = font.withExtraKerningFactor (0.0f);
    return font;
}

juce::Rectangle<float> LabeledKnob::captionAreaClearOf (const std::vector<brovane::DrawnText>& labels) const
{
    const auto area = specifiedCaptionArea();
    // A caption below the knob keeps its place; only the line above it has to dodge labels.
    if (captionBelow && ! captionBelowSuppressed)
        return area;

    // The caption line above the knob rises just clear of a scale label still under it (the
    // meter scale's twelve o'clock label has no room to move in past its ticks), at most to
    // the top of the knob's own bounds. Measured on the caption itself, so a longer value text
    // in its place does not move it.
    const auto ink = brovane::inkBounds ({ caption, area, captionFont (caption), centred });
    // Without caption ink there is nothing to measure against, so a value shown for an empty
    // caption stays at the unraised place.
    if (ink.isEmpty())
        return area;

    // The largest rise needed by one label serves them all.
    float raise = 0.0f;
    for (const auto& label : labels)
    {
        const auto labelInk = brovane::inkBounds (label);
        // Only labels that share the caption's columns count, widened by textGap. With caption ink
        // starting at x = 20, a label ending at 15 is passed over, while one ending at 16 is
        // considered.
        if (labelInk.isEmpty() || labelInk.getRight() + textGap <= ink.getX() || labelInk.getX() >= ink.getRight() + textGap)
            continue;
        // Caption ink ending at y = 14 over a label starting at y = 12 needs 14 + 5 - 12 = 7 px. A
        // label already far enough below gives a negative number and changes nothing.
        raise = std::max (raise, ink.getBottom() + textGap - labelInk.getY());
    }
    // Stops the ink 1 px short of the top edge: ink starting at y = 4 can rise 3 px at most. The
    // inner max keeps the upper limit from going below zero when the ink already starts higher
    // than that.
    raise = juce::jlimit (0.0f, std::max (0.0f, ink.getY() - 1.0f), raise);
    return area.translated (0.0f, -raise);
}

void LabeledKnob::paintCaption (juce::Graphics& g, const brovane::DrawnText& text)
{
    if (captionBelow && ! captionBelowSuppressed && leaderLine && ! bareKnob)
    {
        // The line starts at the knob's centre and ends 2 px above the caption's area. Its inner
        // part is hidden because the knob is painted afterwards.
        const auto yc = knobArea().getCentreY();
        g.setColour (juce::Colours::white.withAlpha (0.82f));
        g.fillRect (juce::Rectangle<float> ((float) getWidth() * 0.5f - 0.75f, yc, 1.5f, text.area.getY() - 2.0f - yc));
    }
    brovane::drawEngravedText (g, getSkin(), text.text, text.area, text.justification, text.font, 1.0f);
}

void LabeledKnob::paintScale (juce::Graphics& g, int kind, const std::vector<brovane::DrawnText>& labels)
{
    // The branches here must be tested in the same order as in scaleLabelTexts() and marksReach();
    // otherwise marks of one style would be drawn with labels placed for another.
    const auto& s = getSkin();
    if (kind == 14)
    {
        // The text ring is its labels alone.
    }
    else if (isMeterScale())
        paintMeterTicks (g);
    else if (s.style == 5)
        paintRoundedDots (g);
    else
        paintDotRingDots (g, kind);

    // These labels come from dotRingLabels(), which sets no rotation, so this path can draw them
    // without turning the context.
    if (isPlainDigital (kind))
    {
        // Plain digital faces print their labels flat: a dark line above, a faint light one
        // below, then the label grey.
        for (const auto& label : labels)
        {
            g.setFont (label.font);
            g.setColour (juce::Colours::black.withAlpha (0.9f));
            g.drawText (label.text, label.area.translated (0.0f, -1.0f), label.justification, true);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.drawText (label.text, label.area.translated (0.0f, 1.0f), label.justification, true);
            g.setColour (juce::Colour (0xff9aa1a9));
            g.drawText (label.text, label.area, label.justification, true);
        }
        return;
    }

    for (const auto& label : labels)
    {
        // Restores the transform after each label, so that one label's rotation does not carry
        // over to the next.
        juce::Graphics::ScopedSaveState saved (g);
        if (label.rotation != 0.0f)
            g.addTransform (juce::AffineTransform::rotation (label.rotation, label.pivot.x, label.pivot.y));
        brovane::drawEngravedText (g, s, label.text, label.area, label.justification, label.font, 1.0f);
    }
}

// A knob with steps leaves the meter scale even under a style 4 skin, and takes the dot ring
// instead, which can mark uneven steps.
bool LabeledKnob::isMeterScale() const
{
    return getSkin().style == 4 && stepPositions.empty() && tickLabels.size() >= 2;
}

bool LabeledKnob::isPlainDigital (int kind) const
{
    return getSkin().style == 7 && kind == 3;
}

std::vector<brovane::DrawnText> LabeledKnob::scaleLabelTexts (int kind) const
{
    std::vector<brovane::DrawnText> labels;
    if (kind == 14)
        textRingLabels (labels);
    else if (isMeterScale())
        meterScaleLabels (labels);
    else if (getSkin().style == 5)
        roundedScaleLabels (labels);
    else
        dotRingLabels (labels, kind);

    // The knob paints unclipped: a label reaching past its own bounds would stand over the
    // neighbour's and read as the neighbour's. One that reaches out is moved back in by as much.
    const auto inside = getLocalBounds().toFloat().reduced (labelMargin, 0.0f);
    // Only sideways overshoot is corrected, measured on the ink rather than the wider text box.
    // With the inner edge at 4, ink starting at -3 moves right by 7. Ink wider than the whole
    // inner width is left where it is, since moving it would only shift the overhang to the other
    // side.
    for (auto& label : labels)
    {
        const auto ink = brovane::inkBounds (label);
        if (ink.isEmpty() || inside.getWidth() < ink.getWidth())
            continue;
        float dx = 0.0f;
        if (ink.getX() < inside.getX())
            dx = inside.getX() - ink.getX();
        else if (ink.getRight() > inside.getRight())
            dx = inside.getRight() - ink.getRight();
        if (dx != 0.0f)
            label = brovane::translated (label, dx, 0.0f);
    }

    // A label under the caption above the knob (at twelve o'clock of a wide scale) moves in
    // toward the centre until it clears the caption, as far as the scale's marks leave room;
    // the caption rises by whatever is left (captionAreaClearOf), so captions of a row stay level
    // where they can.
    if (captionBelow && ! captionBelowSuppressed)
        return labels;
    // Measured at the caption's unraised place. The raised one is computed from these labels, so
    // using it here would make each depend on the other.
    const auto captionInk = brovane::inkBounds ({ caption, specifiedCaptionArea(), captionFont (caption), centred });
    if (captionInk.isEmpty())
        return labels;
    const auto centre = knobArea().getCentre();
    // The nearest any label's ink may come to the centre when it is moved in.
    const auto innerLimit = marksReach (kind) + textGap;
    for (auto& label : labels)
    {
        const auto ink = brovane::inkBounds (label);
        // How far down the label must go for textGap to remain below the caption; zero or less
        // means it is clear already.
        const auto needed = captionInk.getBottom() + textGap - ink.getY();
        if (ink.isEmpty() || needed <= 0.0f || ink.getRight() + textGap <= captionInk.getX()
            || ink.getX() >= captionInk.getRight() + textGap)
            continue;
        const auto towardCentre = centre - ink.getCentre();
        const auto length = towardCentre.getDistanceFromOrigin();
        // The limit of 0.3 admits labels up to about 72 degrees from twelve o'clock. It also keeps
        // the division by u.y below from growing large: the move is at most about 3.3 times the
        // height needed.
        if (length <= 0.0f || towardCentre.y < 0.3f * length)
            continue; // only labels above the centre can move down
        const auto u = towardCentre / length;
        // The gaps from the knob's centre to the nearest edges of the ink box, zero on an axis
        // where the centre lies within the box's span. Ink 20 wide and 10 high, centred 50 px
        // straight above, gives dx = 0 and dy = 45; with an inner limit of 40 that leaves 5 px of
        // room.
        const auto dx = std::max (std::abs (ink.getCentreX() - centre.x) - ink.getWidth() * 0.5f, 0.0f);
        const auto dy = std::max (std::abs (ink.getCentreY() - centre.y) - ink.getHeight() * 0.5f, 0.0f);
        const auto room = std::sqrt (dx * dx + dy * dy) - innerLimit;
        // Dividing by u.y turns the height needed into a distance along the slanted path: 4 px
        // down at u.y = 0.8 takes a move of 5. If 8 px are needed straight down but there is room
        // for 5, the caption rises by the other 3.
        const auto move = juce::jlimit (0.0f, std::max (room, 0.0f), needed / u.y);
        if (move > 0.0f)
            label = brovane::translated (label, u.x * move, u.y * move);
    }
    return labels;
}

// Repeats the radii and sizes used by paintMeterTicks(), paintRoundedDots() and
// paintDotRingDots(). Change them together, or labels moved in toward the centre will run into the
// marks.
float LabeledKnob::marksReach (int kind) const
{
    const auto b = box();
    if (kind == 14)
        return dialClearance();
    if (isMeterScale())
        return b * 0.398f;
    if (getSkin().style == 5)
        return b * 0.345f + std::max (knobSize * 0.037f, 3.0f);
    // The room for the knob itself, which usually outweighs the dots. At size 86 it is 57.0,
    // against 52.2 + 1.3 = 53.5 for the small dots, so the dots decide only when dotRadiusScale
    // pushes them out.
    auto reach = knobSize * 0.64f + 2.0f;
    if (! isPlainDigital (kind) && ! bareKnob)
    {
        const auto& s = getSkin();
        const auto ds = s.style == 2 ? std::max (knobSize * 0.057f, 3.0f) : std::max (knobSize * 0.028f, 2.6f);
        reach = std::max (reach, (s.style == 2 ? b * 0.305f : b * 0.328f) * dotRadiusScale + ds * 0.5f);
    }
    return reach;
}

void LabeledKnob::textRingLabels (std::vector<brovane::DrawnText>& labels) const
{
    const auto font = brovane::getFont ((knobSize >= 74.0f ? 12.0f : 10.0f) / 1.22f, 400);
    // Starts at 0.35 of the box and grows until every label on the ring clears the dial. The same
    // withEnds value must go to both calls, so that the labels measured are the ones added.
    const auto radius = fitLabelRadius (font, box() * 0.35f, dialClearance(), true);
    addLabelRing (labels, font, radius, true);
}

void LabeledKnob::paintMeterTicks (juce::Graphics& g)
{
    const auto& s = getSkin();
    const auto b = box();
    // Gives 51 ticks, 5.4 degrees apart, with every fifth one major: eleven major ticks at 27
    // degree intervals. The sweep is fixed at 270 degrees and does not follow halfRangeDegrees.
    for (int i = 0; i <= 50; ++i)
    {
        const bool major = i % 5 == 0;
        const auto degrees = (float) i * 270.0f / 50.0f - 135.0f;
        g.setColour (s.tickColour.withAlpha (major ? 0.92f : 0.62f));
        const auto inner = pointAt (b * 0.302f, degrees);
        const auto outer = pointAt (b * (major ? 0.398f : 0.378f), degrees);
        g.drawLine ({ inner, outer }, major ? std::max (knobSize * 0.017f, 1.5f) : std::max (knobSize * 0.01f, 1.0f));
    }
}

void LabeledKnob::meterScaleLabels (std::vector<brovane::DrawnText>& labels) const
{
    const auto b = box();
    bool anyText = false;
    for (const auto& label : tickLabels)
        anyText = anyText || isTextLabel (label);

    // One text label switches the whole scale to the text ring, and numeric labels are then left
    // out. The ring keeps 3 px beyond the major ticks, whose outer end is at 0.398 of the box.
    if (anyText)
    {
        const auto font = brovane::getFont ((knobSize >= 74.0f ? 12.0f : 10.0f) / 1.22f, 400);
        addLabelRing (labels, font, fitLabelRadius (font, b * 0.35f, b * 0.398f + 3.0f, false), false);
        return;
    }

    const auto font = brovane::getFont ((knobSize >= 74.0f ? 13.0f : 11.0f) / 1.22f, 400);
    // Uses the labels' own strings and positions and leaves them upright, unlike the numerals
    // below, which are computed and turned.
    if (scaleLabelsAtTicks)
    {
        for (int i = 0; i < tickLabels.size(); ++i)
        {
            const auto& label = tickLabels[i];
            const bool end = i == 0 || i == tickLabels.size() - 1;
            if (label.isEmpty() || (! end && ! brovane::isNumericLabel (label)))
                continue;
            const auto p = pointAt (b * 0.455f, 270.0f * labelPosition (i) - 135.0f);
            labels.push_back ({ label, { p.x - 24.0f, p.y - 6.0f, 48.0f, 12.0f }, font, centred });
        }
        return;
    }

    // Labels holding 25, 75 and 100 mark a percent scale, whose numerals count in tens: i = 3
    // prints 30. Any other scale prints the slider's value at that travel, so a bent range shows
    // its true values.
    const bool percentScale = tickLabels.contains ("25") && tickLabels.contains ("75") && tickLabels.contains ("100");
    for (int i = 0; i <= 10; ++i)
    {
        const bool end = i == 0 || i == 10;
        // The two end numerals are drawn regardless; those between need a numeric label at the
        // same index.
        if (! end && (i >= tickLabels.size() || ! brovane::isNumericLabel (tickLabels[i])))
            continue;
        const auto v = percentScale ? 10.0 * i : valueAtProportion (i / 10.0);
        const auto degrees = 27.0f * (float) i - 135.0f;
        const auto p = pointAt (b * 0.455f, degrees);
        brovane::DrawnText numeral { brovane::scaleNumeral (v), { p.x - 24.0f, p.y - 6.0f, 48.0f, 12.0f }, font, centred };
        // The pivot is the centre of the text box, so the numeral turns in place on its major
        // tick: -135 degrees at i = 0, upright at i = 5.
        numeral.rotation = juce::degreesToRadians (degrees);
        numeral.pivot = p;
        labels.push_back (numeral);
    }
}

juce::Font LabeledKnob::roundedScaleFont() const
{
    return juce::Font ("Arial Rounded MT Bold", knobSize >= 74.0f ? 12.6f : 10.5f, juce::Font::plain);
}

template <typename Visit>
void LabeledKnob::forEachRoundedItem (Visit&& visit) const
{
    // Both the dots and the labels are produced from this one walk, which keeps them aligned.
    // Steps take precedence over labels; a label count outside 2..11 leaves n at 0 and falls back
    // to eleven computed numerals.
    const bool stepped = ! stepPositions.empty();
    int n = 0;
    if (stepped)
        n = (int) stepPositions.size();
    else if (tickLabels.size() >= 2 && tickLabels.size() <= 11)
        n = tickLabels.size();

    // visit (label or empty, its position, whether a dot follows halfway to the next position)
    if (n == 0)
    {
        // Dots fall midway between numerals, the first at 0.05. The last numeral has none after
        // it, which -1 signals.
        for (int i = 0; i <= 10; ++i)
            visit (brovane::scaleNumeral (valueAtProportion (i / 10.0)), (float) i / 10.0f,
                   i < 10 ? ((float) i + 0.5f) / 10.0f : -1.0f);
        return;
    }

    const auto itemPosition = [&] (int i) {
        if (stepped)
            return i < (int) stepPositions.size() ? stepPositions[(size_t) i] : 0.0f;
        if ((size_t) i < tickPositions.size())
            return tickPositions[(size_t) i];
        return positionOf (i, n);
    };
    // With fewer than six items and no steps, a non-numeric label between the ends is dropped: of
    // three words only the first and third appear. Its dot is still visited.
    const bool showAll = n >= 6 || altArt11;
    for (int i = 0; i < n; ++i)
    {
        const bool end = i == 0 || i == n - 1;
        juce::String text;
        if (i < tickLabels.size() && tickLabels[i].isNotEmpty()
            && (showAll || stepped || end || brovane::isNumericLabel (tickLabels[i])))
            text = tickLabels[i];
        // Midway between neighbours even when they are uneven: items at 0, 0.2 and 1 put dots at
        // 0.1 and 0.6.
        const auto dot = ! altArt11 && i < n - 1 ? (itemPosition (i) + itemPosition (i + 1)) * 0.5f : -1.0f;
        visit (text, itemPosition (i), dot);
    }
}

void LabeledKnob::paintRoundedDots (juce::Graphics& g)
{
    const auto& s = getSkin();
    const auto r5 = box() * 0.345f;
    forEachRoundedItem ([&] (const juce::String&, float, float dotPosition) {
        if (dotPosition < 0.0f)
            return;
        const auto p = pointAt (r5, angleOf (dotPosition));
        const auto d = std::max (knobSize * 0.037f, 3.0f);
        const auto thickness = std::max (knobSize * 0.012f, 1.1f);
        const juce::Rectangle<float> circle (p.x - d * 0.5f, p.y - d * 0.5f, d, d);
        // The cast picks the overload that takes alpha as 0..255; 140 is about 55 percent. The
        // dark ring sits 0.8 px lower as a shadow.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
        g.drawEllipse (circle.translated (0.0f, 0.8f), thickness);
        g.setColour (s.labelColour);
        g.drawEllipse (circle, thickness);
    });
}

void LabeledKnob::roundedScaleLabels (std::vector<brovane::DrawnText>& labels) const
{
    const auto font = roundedScaleFont();
    const auto r5 = box() * 0.345f;
    // Numerals stay on the dots' own radius, while text labels, being wider, move out to a radius
    // that clears the knob.
    const auto rt = fitLabelRadius (font, r5, 0.0f, false);
    forEachRoundedItem ([&] (const juce::String& text, float position, float) {
        if (text.isEmpty())
            return;
        const bool numeric = brovane::isNumericLabel (text);
        const auto degrees = angleOf (position);
        const auto p = pointAt (numeric ? r5 : rt, degrees);
        brovane::DrawnText label { text, { p.x - 24.0f, p.y - 7.0f, 48.0f, 14.0f }, font, centred };
        // Only numerals in the upper half lean with the scale. At 45 degrees one turns by 45, but
        // at 120 it stays upright, as turning it would leave it nearly upside down.
        if (numeric && std::cos (juce::degreesToRadians (degrees)) >= 0.0f)
        {
            label.rotation = juce::degreesToRadians (degrees);
            label.pivot = p;
        }
        labels.push_back (label);
    });
}

void LabeledKnob::paintDotRingDots (juce::Graphics& g, int kind)
{
    const auto& s = getSkin();
    const auto b = box();
    if (isPlainDigital (kind) || bareKnob)
        return;

    // The same size and radius as in marksReach(); keep the two in step.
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
    // Steps replace the even dots, one at each step's position. Without steps, the default eleven
    // dots stand 0.1 of the travel apart, 27 degrees on the default sweep.
    if (! stepPositions.empty())
        for (auto p : stepPositions)
            drawDot (p);
    else if (dotCount >= 2) // one dot has no position on the sweep
        for (int i = 0; i < dotCount; ++i)
            drawDot ((float) i / (float) (dotCount - 1));
}

void LabeledKnob::dotRingLabels (std::vector<brovane::DrawnText>& labels, int kind) const
{
    const bool stepped = ! stepPositions.empty();
    const auto radius = box() * 0.415f * labelRadiusScale;
    const auto h = labelFontSize > 0.0f ? labelFontSize : (knobSize >= 74.0f ? 12.0f : 10.0f);
    // Plain digital faces use a fixed size and ignore labelFontSize.
    const auto font = isPlainDigital (kind) ? brovane::getFont (12.0f / 1.22f, 400) : brovane::getFont (h / 1.22f, 400);
    const auto count = tickLabels.size();
    for (int i = 0; i < count; ++i)
    {
        const auto& label = tickLabels[i];
        if (label.isEmpty())
            continue;
        // Without steps, words between the two ends are left out; with steps every non-empty label
        // is shown.
        if (! stepped && i != 0 && i != count - 1 && ! brovane::isNumericLabel (label))
            continue;

        auto position = labelPosition (i);
        // Labels without positions of their own follow the steps when there is one for each. For
        // steps at 0, 0.2 and 1 the middle label goes to 0.2, where the even spread would put it
        // at 0.5.
        if (tickPositions.empty() && (size_t) count == stepPositions.size())
            position = stepPositions[(size_t) i];
        const auto p = pointAt (radius, angleOf (position));
        labels.push_back ({ label, { p.x - 24.0f, p.y - 6.0f, 48.0f, 12.0f }, font, centred });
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
    // The caller's minimum or the knob's own room, whichever is larger; labelClearanceScale
    // affects only the latter. At size 86 and scale 1 the knob asks for 57.0.
    const auto clearance = std::max (minimumClearance, (knobSize * 0.64f + 2.0f) * labelClearanceScale);
    auto result = start;
    for (int i = 0; i < tickLabels.size(); ++i)
    {
        if (! ringConsiders (i, withEnds))
            continue;
        const auto halfWidth = labelWidth (font, tickLabels[i]) * 0.5f;
        const auto theta = juce::degreesToRadians (angleOf (labelPosition (i)));
        // Distance from the centre to the nearest edge of a text box 14 px high whose middle is at
        // radius r. The cosine term is the vertical gap and the sine term the horizontal one. At r
        // = 50, a label at twelve o'clock is 43 away; at three o'clock, with a half width of 20,
        // it is 30 away.
        const auto distance = [&] (float r) {
            const auto dx = std::max (std::abs (r * std::cos (theta)) - 7.0f, 0.0f);
            const auto dy = std::max (std::abs (r * std::sin (theta)) - halfWidth, 0.0f);
            return std::sqrt (dx * dx + dy * dy);
        };
        auto r = start;
        // Moves out in half-pixel steps and gives up 40 px beyond the start, so a very wide label
        // cannot push the ring out without limit.
        while (distance (r) < clearance && r < start + 40.0f)
            r += 0.5f;
        // The neediest label sets one radius for all, which keeps the ring round.
        result = std::max (result, r);
    }
    return result;
}

void LabeledKnob::addLabelRing (std::vector<brovane::DrawnText>& labels, const juce::Font& font, float radius,
                                bool withEnds) const
{
    for (int i = 0; i < tickLabels.size(); ++i)
    {
        if (! ringConsiders (i, withEnds))
            continue;
        const auto p = pointAt (radius, angleOf (labelPosition (i)));
        labels.push_back ({ tickLabels[i], { p.x - 34.0f, p.y - 7.0f, 68.0f, 14.0f }, font, centred });
    }
}

//==================================================================================================
void LabeledKnob::buildCachedLayers (int kind)
{
    const auto b = box();
    // The layers are rendered at twice the size to stay sharp on dense displays: a box of 159.1
    // becomes 319 pixels. The minimum of 8 keeps the images valid for a tiny or zero knob size.
    const auto side = std::max (8, (int) std::ceil (2.0f * b));
    const juce::Rectangle<float> area (0.0f, 0.0f, b, b);

    backLayer = juce::Image (juce::Image::ARGB, side, side, true);
    {
        // The inner block ends the drawing context before the image is used elsewhere. The factor
        // of 2 lets the layer be drawn in the knob's own units.
        juce::Graphics lg (backLayer);
        lg.addTransform (juce::AffineTransform::scale (2.0f));
        brovane::drawKnobBackLayer (lg, kind, area, knobSize, brovane::knobBackArt (kind));
    }
    topLayer = juce::Image (juce::Image::ARGB, side, side, true);
    {
        juce::Graphics lg (topLayer);
        lg.addTransform (juce::AffineTransform::scale (2.0f));
        // bareKnob is baked into this image, so changing the flag has no effect on the layer until
        // invalidateLayers() is called.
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

    // The order from here on is the stacking: backdrop, back layer, turning cap, top layer, then
    // the kind 14 pointer. Only the cap and that pointer depend on the value, so a turn of the
    // knob needs no rebuild.
    const auto area = knobArea();
    if (kind == 6)
        brovane::drawKnobBackdrop (g, area, knobSize);

    g.drawImage (backLayer, area, juce::RectanglePlacement::stretchToFit);

    // The slider's own conversion gives the travel, so the cap follows the range's mapping rather
    // than the raw value.
    const auto q = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto angle = juce::degreesToRadians (angleOf (q));
    const auto capSize = kind == 1 ? knobSize * kind1CapScale : knobSize;
    // Kind 3's value arc is its scale (plain-digital faces draw no dots), so a bare knob leaves
    // it out and shows the face and pointer alone.
    const int variant = kind == 3 ? (bareKnob ? 1 : 0) : capVariant;
    brovane::drawKnobCap (g, kind, area, capSize, angle, variant, brovane::knobCapArt (kind), capParameter);

    g.drawImage (topLayer, area, juce::RectanglePlacement::stretchToFit);
    // Drawn after the top layer so that the layer cannot cover the pointer; it takes the same
    // angle as the cap.
    if (kind == 14)
        brovane::drawKnobPointerOverlay (g, area, knobSize, angle);
}
