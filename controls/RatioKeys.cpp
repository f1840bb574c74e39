/*
 * Shows a ratio parameter as four keys, turns clicks on them into new ratios, and paints the block
 * around them. Both directions go through a four-bit mask of pressed keys: refresh maps ratio to
 * mask to toggle states, and click maps the present mask to a new one, then to a ratio, writes the
 * parameter and refreshes. The parameter is the authority; the toggle states only mirror it.
 * Painting reads those states and the keys' bounds, so the keys must be laid out first.
 */
#include "controls/RatioKeys.h"

#include "controls/PainterComponent.h"
#include "skin/CircuitSkin.h"
#include "skin/EngravedText.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace brovane
{
namespace
{
// Bit 0 is the key labelled 4, bit 1 is 8, bit 2 is 12 and bit 3 is 20. Mask 6 is therefore 8 and
// 12 together, held as ratio 25. The table lists the runs of neighbouring keys except all four,
// which both conversions handle apart.
struct MaskRatio
{
    int mask;
    double ratio;
};

// Nearest-ratio candidates in the order they are tested.
constexpr MaskRatio candidates[] = {
    { 1, 4.0 },
    { 2, 8.0 },
    { 4, 12.0 },
    { 8, 20.0 },
    { 3, 22.0 },
    { 6, 25.0 },
    { 12, 28.0 },
    { 7, 31.0 },
    { 14, 34.0 },
};

const char* const keyLabels[] = { "20", "12", "8", "4" };

int bitOf (int keyIndex) noexcept
{
    // Keys are indexed from the 20 downwards while bits count up from the 4, so key 0 is bit 3.
    return 3 - keyIndex;
}

bool anyPressed (const RatioKeys::Keys& keys)
{
    for (auto* k : keys)
        if (k->getToggleState())
            return true;
    return false;
}

// Everything on the side of the seam line through anchor with slope k; upper keeps the part
// above it (y growing downwards), else the part below.
juce::Path seamSide (juce::Point<float> anchor, float k, bool upper)
{
    // The far edge only has to lie well outside the block, so that the seam line is the one
    // boundary that cuts a shadow.
    const float edge = upper ? -2000.0f : 4000.0f;
    juce::Path p;
    p.startNewSubPath (anchor.x - 300.0f, anchor.y - 300.0f * k);
    p.lineTo (anchor.x + 300.0f, anchor.y + 300.0f * k);
    p.lineTo (anchor.x + 300.0f, edge);
    p.lineTo (anchor.x - 300.0f, edge);
    p.closeSubPath();
    return p;
}
} // namespace

int ratioToButtonMask (double ratio) noexcept
{
    // All four keys have no entry in the table, so this test must precede the search. A ratio of
    // 38 still goes to the nearest entry, 34, which is mask 14.
    if (ratio >= 38.5)
        return 15;

    double best = 1.0e9;
    int mask = 1;
    for (const auto& c : candidates)
    {
        const double distance = std::abs (ratio - c.ratio);
        // The strict comparison leaves a tie with the earlier entry: 6 is equally far from 4 and 8
        // and gives mask 1. For NaN no comparison holds, so mask 1 stays.
        if (distance < best)
        {
            best = distance;
            mask = c.mask;
        }
    }
    return mask;
}

double ratioForButtonMask (int mask) noexcept
{
    if (mask == 15)
        return 40.0;
    for (const auto& c : candidates)
        if (c.mask == mask)
            return c.ratio;
    // Zero marks a mask with no ratio: no key at all, or pressed keys with a gap between them,
    // such as 5. The caller must test for it.
    return 0.0;
}

int ratioClickMask (int shownMask, int keyIndex, bool shift) noexcept
{
    const int bit = bitOf (juce::jlimit (0, 3, keyIndex));
    const int keyBit = 1 << bit;

    if (! shift)
        return keyBit;
    // Shift on a pressed key releases it. Taking the middle key out of mask 7 leaves 5, which has
    // no ratio, so click then changes nothing.
    if ((shownMask & keyBit) != 0)
        return shownMask & ~keyBit;

    // Shift on a released key presses everything between it and the pressed ones, which keeps the
    // run unbroken. With only the 4 shown (mask 1), shift on the 12 fills bits 0 to 2 and gives
    // mask 7.
    int lo = bit, hi = bit;
    for (int b = 0; b < 4; ++b)
        if ((shownMask & (1 << b)) != 0)
        {
            lo = juce::jmin (lo, b);
            hi = juce::jmax (hi, b);
        }

    int mask = 0;
    for (int b = lo; b <= hi; ++b)
        mask |= 1 << b;
    return mask;
}

//==============================================================================================
RatioKeys::RatioKeys (Keys keysToUse)
    : keys (keysToUse)
{
    for (size_t k = 0; k < keys.size(); ++k)
    {
        auto& props = keys[k]->getProperties();
        keys[k]->setButtonText ({});
        // A click must not flip the key by itself, because refresh sets the state from the
        // parameter.
        keys[k]->setClickingTogglesState (false);
        props.set ("style", "capstack");
        props.set ("roundTop", k == 0);
        props.set ("roundBottom", k == 3);
    }
}

double RatioKeys::plainRatio (const juce::RangedAudioParameter& ratio)
{
    const auto& range = ratio.getNormalisableRange();
    // getValue is normalised to 0..1, so it is converted to the plain ratio and snapped to a legal
    // step before any mask is chosen.
    const float normalised = juce::jlimit (0.0f, 1.0f, ratio.getValue());
    return (double) range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

void RatioKeys::refresh (juce::RangedAudioParameter* ratio)
{
    if (ratio == nullptr)
        return;

    const int mask = ratioToButtonMask (plainRatio (*ratio));
    bool changed = false;
    for (int k = 0; k < 4; ++k)
    {
        const bool on = (mask & (1 << bitOf (k))) != 0;
        if (keys[(size_t) k]->getToggleState() != on)
        {
            // Sent without notification, so that following the parameter does not look like a
            // user's click to the button's listeners.
            keys[(size_t) k]->setToggleState (on, juce::dontSendNotification);
            changed = true;
        }
    }

    // The first call goes on even if no state changed, because the shadow properties have not been
    // set yet.
    if (! changed && styled)
        return;

    styled = true;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        // A key's top shadow depends on the key above it: 0.15 under a pressed one, 0.65 under a
        // raised one. One change can thus alter its neighbour, so all keys are restyled.
        const double shadow = k == 0 ? 0.35 : (keys[k - 1]->getToggleState() ? 0.15 : 0.65);
        keys[k]->getProperties().set ("topShadow", shadow);
        keys[k]->repaint();
    }
    // The well and the cast shadows are painted by the parent, not by the keys. The first key's
    // parent is taken to be the parent of all four.
    if (auto* block = keys[0]->getParentComponent())
        block->repaint();
}

void RatioKeys::click (juce::RangedAudioParameter* ratio, int keyIndex, bool shift)
{
    if (ratio == nullptr)
        return;

    // The starting mask comes from the parameter, not from the toggle states, which may not have
    // been refreshed yet.
    const int mask = ratioClickMask (ratioToButtonMask (plainRatio (*ratio)), keyIndex, shift);
    const double newRatio = ratioForButtonMask (mask);
    // Happens when shift releases the only pressed key or opens a gap; the parameter is left
    // untouched and no gesture is begun.
    if (newRatio <= 0.0)
        return;

    // Set around the whole gesture because parameter listeners can be called before
    // setValueNotifyingHost returns.
    writing = true;
    const auto& range = ratio->getNormalisableRange();
    ratio->beginChangeGesture();
    ratio->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) newRatio)));
    ratio->endChangeGesture();
    writing = false;
    // Reads the parameter back, so the keys show the value it took rather than the one requested.
    refresh (ratio);
}

void RatioKeys::attachTo (PainterComponent& block, std::function<const CircuitSkin*()> skinGetter)
{
    for (auto* k : keys)
        block.addAndMakeVisible (*k);
    // The function captures this, so the object must outlive the block's painting. The getter is
    // asked on every paint, so a changed skin takes effect at the next one; skin 0 stands in when
    // there is none.
    block.paintFunction = [this, getter = std::move (skinGetter)] (juce::Graphics& g) {
        const auto* s = getter ? getter() : nullptr;
        paint (g, s != nullptr ? *s : *circuitSkin (0));
    };
}

void RatioKeys::paint (juce::Graphics& g, const CircuitSkin& skin) const
{
    const float f = compact ? 0.28f : 1.0f;
    std::array<juce::Rectangle<float>, 4> bounds;
    for (size_t k = 0; k < 4; ++k)
        bounds[k] = keys[k]->getBounds().toFloat();

    // 1. The well under the keys.
    const auto u = bounds[0].getUnion (bounds[3]);
    // Whole-pixel edges keep the well sharp when the keys lie at fractional positions.
    const float wx = (float) juce::roundToInt (u.getX() - 1.5f), wy = (float) juce::roundToInt (u.getY() - 1.5f);
    const float ww = (float) juce::roundToInt (u.getWidth() + 3.0f), wh = (float) juce::roundToInt (u.getHeight() + 3.0f);
    if (anyPressed (keys))
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (juce::Rectangle<float> (wx + 3.0f, wy + wh - 1.0f, juce::jmax (ww - 6.0f, 0.0f), 1.0f));
    }
    g.setColour (juce::Colour (0xff0a0a0b));
    g.fillRoundedRectangle (juce::Rectangle<float> (wx, wy, ww, wh - 1.0f), 3.0f);

    // 2. Cast shadows, each in two passes; in the column the seams to the neighbours clip them.
    const auto shadowPath = [&] (juce::Rectangle<float> grown, float d, bool lastOrRow) {
        const float x = grown.getX(), y = grown.getY(), w = grown.getWidth(), h = grown.getHeight();
        const float s = 2.2f * f;
        // The last key of the column, and each key of a row, has its downward reach capped: raised
        // it is 4.4 rather than 6.6 at full size, while a pressed key's 2.2 stays below the cap.
        const float b = lastOrRow ? juce::jmin (4.4f * f, d) : d;
        const float c = lastOrRow ? 3.3f * f : 0.0f;
        juce::Path p;
        p.startNewSubPath (x, y);
        p.lineTo (x + w, y + s);
        p.lineTo (x + w + d, y + s + d);
        p.lineTo (x + w + d, y + h + b + s);
        p.lineTo (x + c + b, y + h + b);
        p.lineTo (x + c, y + h);
        p.lineTo (x, y + h);
        p.closeSubPath();
        return p;
    };
    // The slope follows the upper key's shadow length. Pressed gives 1 - 2.75 / 2.2 = -0.25, so
    // the seam climbs to the right; raised gives about 0.58, so it falls and leaves room for the
    // longer shadow.
    const auto seamSlope = [&] (int upperKey) { return keys[(size_t) upperKey]->getToggleState() ? 1.0f - 2.75f / 2.2f : 1.0f - 2.75f / 6.6f; };

    for (int k = 0; k < 4; ++k)
    {
        const auto grown = bounds[(size_t) k].expanded (1.5f);
        const float d = f * (keys[(size_t) k]->getToggleState() ? 2.2f : 6.6f);
        const bool lastOrRow = compact || k == 3;

        juce::Graphics::ScopedSaveState saved (g);
        if (! compact)
        {
            const float r = grown.getRight();
            // Keys k and k + 1 clip to opposite sides of one seam line when their right edges
            // align. Their shadows then meet there without overlapping, which would darken the
            // strip twice.
            if (k < 3)
                g.reduceClipRegion (seamSide ({ r, bounds[(size_t) k + 1].expanded (1.5f).getY() + 4.2f }, seamSlope (k), true));
            if (k > 0)
                g.reduceClipRegion (seamSide ({ r, grown.getY() + 4.2f }, seamSlope (k - 1), false));
        }
        // The first pass is one unit longer and faint, which softens the edge. Where both lie the
        // darkness is 1 - 0.89 * 0.70, about 0.38.
        g.setColour (juce::Colours::black.withAlpha (0.11f));
        g.fillPath (shadowPath (grown, d + 1.0f, lastOrRow));
        g.setColour (juce::Colours::black.withAlpha (0.30f));
        g.fillPath (shadowPath (grown, d, lastOrRow));
    }

    // 3. Left edge of the well.
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::transparentBlack, wx - 2.0f,
                                                         juce::Colours::black.withAlpha ((juce::uint8) 89), wx));
    g.fillRect (juce::Rectangle<float> (wx - 2.0f, wy, 2.0f, wh - 1.0f));

    // 4. Heading and 5. key labels.
    const auto texts = drawnTexts();
    // Relies on the order drawnTexts returns: the heading first, then a label for each key.
    drawEngravedText (g, skin, texts[0].text, texts[0].area, texts[0].justification, texts[0].font, 1.0f);
    for (size_t k = 1; k < texts.size(); ++k)
    {
        g.setFont (texts[k].font);
        // The light copy goes one pixel lower and must be drawn first, so that the ink covers it
        // and only a lower rim shows.
        if (skin.darkInk)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
            g.drawText (texts[k].text, texts[k].area.translated (0.0f, 1.0f), texts[k].justification, false);
        }
        g.setColour (skin.labelColour);
        g.drawText (texts[k].text, texts[k].area, texts[k].justification, false);
    }
}

std::vector<DrawnText> RatioKeys::drawnTexts() const
{
    std::array<juce::Rectangle<float>, 4> bounds;
    for (size_t k = 0; k < 4; ++k)
        bounds[k] = keys[k]->getBounds().toFloat();
    const auto u = bounds[0].getUnion (bounds[3]);

    std::vector<DrawnText> texts;
    // In a row the heading is centred over all the keys; in a column it is centred over the top
    // key, since the labels take the space to the left.
    if (compact)
        texts.emplace_back ("RATIO", juce::Rectangle<float> (u.getCentreX() - 40.0f, 6.0f, 80.0f, 16.0f), getFont (13.5f / 1.22f, 400, 0.07f));
    else
        texts.emplace_back ("RATIO", juce::Rectangle<float> (bounds[0].getCentreX() - 40.0f, 10.0f, 80.0f, 16.0f),
                            getFont (16.0f / 1.22f, 400, 0.07f));

    for (size_t k = 0; k < 4; ++k)
    {
        const auto& b = bounds[k];
        // In a column the label fills the space left of its key: a key at x 40 gets a box from 0
        // to 33 with the text against its right side. In a row the box lies 9 below the key and is
        // 6 wider on each side.
        const auto box = compact ? juce::Rectangle<float> (b.getX() - 6.0f, b.getBottom() + 9.0f, b.getWidth() + 12.0f, 12.0f)
                                 : juce::Rectangle<float> (0.0f, b.getY(), b.getX() - 7.0f, b.getHeight());
        DrawnText label (keyLabels[k], box, getFont (13.0f / 1.22f, 400, 0.0f),
                         compact ? juce::Justification::centred : juce::Justification::centredRight);
        // Matches the false that paint passes to drawText, so this description agrees with what is
        // drawn.
        label.ellipsis = false;
        texts.push_back (label);
    }
    return texts;
}
} // namespace brovane
