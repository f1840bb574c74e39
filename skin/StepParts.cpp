/*
    Stacked toggle segments and step-selector parts: a black inset frame with a faint lip
    under it holds either a dark value window or a small arrow key.
*/
#include "StepParts.h"

#include "Keys.h"
#include "PaintHelpers.h"
#include "Typefaces.h"

namespace brovane
{
using namespace paint;

// Everything is painted as plain rectangles and cut to shape by a clip on the partly rounded path,
// so the clip must come first. The scoped state undoes it on both exits, including the early
// return of the on face.
void drawToggleFace (juce::Graphics& g, juce::Rectangle<float> area, bool on,
                     bool roundTop, bool roundBottom, float topShadowStrength)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    juce::Path face;
    face.addRoundedRectangle (x, y, w, h, 2.0f, 2.0f, roundTop, roundTop, roundBottom, roundBottom);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (face);

    if (on)
    {
        g.setGradientFill (vertical (area, juce::Colour (0xff18181a), juce::Colour (0xff1b1b1d)));
        g.fillRect (area);
        topShadow (g, area, 6.0f, blackAt (0.65f), 0.0f);
        leftShadow (g, area, 4.0f, blackAt (0.35f), 0.0f);
        g.setColour (whiteAt (0.07f));
        g.fillRect (juce::Rectangle<float> (x + 2.0f, y + h - 1.0f, juce::jmax (w - 4.0f, 0.0f), 1.0f));
        return;
    }

    g.setColour (juce::Colour (0xff242427));
    g.fillRect (area);
    g.setGradientFill (juce::ColourGradient::horizontal (whiteAt (0.12f), x, juce::Colours::transparentWhite, x + 4.0f));
    g.fillRect (juce::Rectangle<float> (x, y, 4.0f, h));
    g.setColour (whiteAt (0.18f));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, y, juce::jmax (w - 2.0f, 0.0f), 1.0f));
    g.setColour (blackAt (0.5f));
    g.fillRect (juce::Rectangle<float> (x, y + h - 1.0f, w, 1.0f));

    // The shadow starts one pixel down so the highlight row above stays bright. Strengths over 1
    // are clamped, and zero or less skips the pass.
    if (topShadowStrength > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient::vertical (blackAt (juce::jmin (topShadowStrength, 1.0f)), y + 1.0f,
                                                           juce::Colours::transparentBlack, y + 5.0f));
        g.fillRect (juce::Rectangle<float> (x, y + 1.0f, w, 4.0f));
    }
}

// The last pixel row is kept for the lip and the black body takes the rest. A snapped 40 x 20 area
// gives a 40 x 19 body and returns a 37 x 16 inner area, which leaves 1.5 px of frame on each
// side.
juce::Rectangle<float> drawInsetWindow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto s = snapped (area);
    const auto X = s.getX(), Y = s.getY(), W = s.getWidth(), H = s.getHeight();
    // An area under one pixel high gives all its height to the lip, so the body height cannot go
    // negative.
    const auto lip = juce::jmin (H, 1.0f);

    g.setColour (whiteAt (0.06f));
    g.fillRect (juce::Rectangle<float> (X + 3.0f, Y + H - lip, juce::jmax (W - 6.0f, 0.0f), lip));
    g.setColour (juce::Colour (0xff0a0a0b));
    g.fillRoundedRectangle (juce::Rectangle<float> (X, Y, W, H - lip), 3.0f);

    return { X + 1.5f, Y + 1.5f, juce::jmax (W - 3.0f, 0.0f), juce::jmax (H - lip - 3.0f, 0.0f) };
}

void drawStepWindow (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                     juce::Colour textColour, float fontSize)
{
    const auto inner = drawInsetWindow (g, area);
    g.setGradientFill (vertical (inner, juce::Colour (0xff201f1e), juce::Colour (0xff292827)));
    g.fillRoundedRectangle (inner, 2.0f);
    topShadow (g, inner, 3.0f, blackAt (0.45f), 2.0f);

    // getFont multiplies by 1.22 x 1.2, so the division leaves 1.2 times the design size: 10
    // becomes 12 px.
    g.setFont (getFont (fontSize / 1.22f, 400));
    // The dark copy goes down first and the coloured one lands a pixel higher, leaving a dark edge
    // under the glyphs. Swapped, the dark copy would cover the text.
    g.setColour (blackAt (0.85f));
    drawKeyLabel (g, text, inner);
    g.setColour (textColour);
    drawKeyLabel (g, text, inner.translated (0.0f, -1.0f));
}

void drawStepArrow (juce::Graphics& g, juce::Rectangle<float> area, bool pointLeft, juce::Colour arrowColour)
{
    const auto inner = drawInsetWindow (g, area);
    g.setGradientFill (vertical (inner, juce::Colour (0xff333337), juce::Colour (0xff1d1d1f)));
    g.fillRoundedRectangle (inner, 2.0f);
    g.setColour (whiteAt (0.13f));
    g.fillRect (juce::Rectangle<float> (inner.getX() + 2.0f, inner.getY(), juce::jmax (inner.getWidth() - 4.0f, 0.0f), 1.0f));

    const auto cx = inner.getCentreX(), cy = inner.getCentreY();
    // The sign mirrors the triangle about the centre: pointing left, the tip is at cx - 3.2 and
    // the base at cx + 2.24.
    const auto s = pointLeft ? 1.0f : -1.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - s * 3.2f, cy, cx + s * 2.24f, cy - 3.2f, cx + s * 2.24f, cy + 3.2f);
    g.setColour (arrowColour);
    g.fillPath (arrow);
}
} // namespace brovane
