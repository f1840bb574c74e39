/*
 * Draws a small rotary trim as layered vector art and lays a slider that paints nothing over it to
 * take the drags. Height and centreOffset give the screw's diameter and centre; the slider's
 * bounds, the art and the text boxes are derived from those two results, so they line up. A value
 * change repaints the whole component: shadows first, then a softened offscreen picture of the
 * screw, then sharp text. The slider's rotary angles and the angle formula in paintScrew describe
 * the same 280 degree travel and have to be changed together.
 */
#include "controls/ScrewTrim.h"

#include <cmath>

namespace
{
// Angles clockwise from 12 o'clock.
juce::Point<float> polar (float cx, float cy, float radius, float degrees)
{
    // The y axis points down, so the cosine is subtracted: 0 degrees lands above the centre, 90
    // degrees to its right.
    const auto a = juce::degreesToRadians (degrees);
    return { cx + radius * std::sin (a), cy - radius * std::cos (a) };
}

// Corners at 30, 90, 150 degrees and so on give flat top and bottom edges with a corner at the far
// left and right. The facet loop in paintScrew uses the same angles, so its quads meet this
// outline.
juce::Path hexagon (float cx, float cy, float radius)
{
    juce::Path p;
    for (int k = 0; k < 6; ++k)
    {
        const auto v = polar (cx, cy, radius, 30.0f + 60.0f * (float) k);
        if (k == 0)
            p.startNewSubPath (v);
        else
            p.lineTo (v);
    }
    p.closeSubPath();
    return p;
}

// The nut's metal at brightness x (0..1).
juce::Colour metal (float x)
{
    // The facet gradients add and subtract 0.07, so a brightness near either limit would otherwise
    // leave the range.
    x = juce::jlimit (0.0f, 1.0f, x);
    return juce::Colour::fromFloatRGBA (0.6f * x + 0.34f, 0.58f * x + 0.33f, 0.54f * x + 0.3f, 1.0f);
}

juce::Colour alpha255 (juce::Colour c, int alpha)
{
    // The cast selects the 0..255 overload; a plain int would convert to the float overload just
    // as well and make the call ambiguous.
    return c.withAlpha ((juce::uint8) alpha);
}
} // namespace

ScrewTrim::SilentSlider::SilentSlider()
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.001);
    // These are 220 and 500 degrees in radians. Less one full turn they are -140 and +140, the
    // angles paintScrew gives to values 0 and 1; the end has to be the larger number, hence the
    // offset.
    setRotaryParameters (3.83972f, 8.72665f, true);
    setMouseDragSensitivity (120);
}

ScrewTrim::ScrewTrim()
{
    // The slider draws nothing, so the turned slot appears only when the trim itself repaints.
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
}

void ScrewTrim::setCaption (const juce::String& text)
{
    caption = text;
    repaint();
}

void ScrewTrim::setEndCaptions (const juce::String& left, const juce::String& right)
{
    leftCaption = left;
    rightCaption = right;
    repaint();
}

float ScrewTrim::screwDiameter() const noexcept
{
    // A height of 45 with the caption gives a 32 px screw; a height under 13 gives 0 instead of a
    // negative size.
    return (float) std::max (getHeight() - (captionShown ? 13 : 0), 0);
}

float ScrewTrim::screwCentreX() const noexcept
{
    // With a width of 120, an offset of 20 puts the centre at 20, -20 puts it at 100, and 0 at 60.
    if (centreOffset > 0)
        return (float) centreOffset;
    if (centreOffset < 0)
        return (float) (getWidth() + centreOffset);
    return (float) getWidth() * 0.5f;
}

void ScrewTrim::resized()
{
    const auto d = screwDiameter();
    // The drag area is the screw's square alone, so the captions take no drags. centreOffset and
    // captionShown are plain fields: after changing one, resized has to run again, or the slider
    // stays where the screw was.
    slider.setBounds (juce::Rectangle<float> (screwCentreX() - d * 0.5f, 0.0f, d, d).toNearestInt());
}

void ScrewTrim::paint (juce::Graphics& g)
{
    const auto d = screwDiameter();
    const auto cx = screwCentreX();
    const auto cy = d * 0.5f;
    // One pixel is left free on each side for the outline strokes.
    const auto r = (d - 2.0f) * 0.5f;

    const auto outer = hexagon (cx, cy, r);
    juce::DropShadow (alpha255 (juce::Colours::black, 128), 9, { 0, 3 }).drawForPath (g, outer);
    juce::DropShadow (alpha255 (juce::Colours::black, 140), 3, { 0, 1 }).drawForPath (g, outer);

    // The art is drawn offscreen and softened a little, at the screen's pixel density.
    const auto s = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Sized in physical pixels: a 60 by 40 trim at scale 2 gets a 120 by 80 image. The lower limit
    // of 1 keeps the image valid for an empty component.
    const auto w = std::max (1, (int) std::ceil ((float) getWidth() * s));
    const auto h = std::max (1, (int) std::ceil ((float) getHeight() * s));
    juce::Image art (juce::Image::ARGB, w, h, true);
    {
        // The inner scope ends the drawing context before the blur reads the image's pixels.
        juce::Graphics ag (art);
        ag.addTransform (juce::AffineTransform::scale (s));
        paintScrew (ag, d, cx);
    }
    juce::ImageConvolutionKernel blur (3);
    // The radius grows with the scale because the kernel works on physical pixels.
    blur.createGaussianBlur (0.6f * s);
    juce::Image soft (juce::Image::ARGB, w, h, true);
    blur.applyToImage (soft, art, art.getBounds());
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Undoes the enlargement, so one image pixel lands on one screen pixel. The saved state
        // restores the normal scale for the texts, which are drawn after the blur and stay crisp.
        g.addTransform (juce::AffineTransform::scale (1.0f / s));
        g.drawImageAt (soft, 0, 0);
    }

    // The end captions in the tint at alpha 217, the caption below (the last text) in the
    // opaque tint.
    const auto texts = drawnTexts();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // drawnTexts adds the caption last, even when it is empty. Without the captionShown test,
        // a right end caption would be last and get the opaque tint.
        const bool below = captionShown && i + 1 == texts.size();
        g.setFont (texts[i].font);
        g.setColour (below ? tint.withAlpha (1.0f) : alpha255 (tint, 217));
        g.drawText (texts[i].text, texts[i].area, texts[i].justification, false);
    }
}

std::vector<brovane::DrawnText> ScrewTrim::drawnTexts() const
{
    const auto d = screwDiameter();
    const auto cx = screwCentreX();
    const auto cy = d * 0.5f;
    const auto r = (d - 2.0f) * 0.5f;

    std::vector<brovane::DrawnText> texts;
    const auto add = [&texts] (const juce::String& text, int x, int y, int w, int h, juce::Font font, juce::Justification j) {
        brovane::DrawnText t { text, juce::Rectangle<int> (x, y, w, h).toFloat(), font, j };
        // Matches the false passed to drawText in paint, so the list describes the text as it is
        // drawn.
        t.ellipsis = false;
        texts.push_back (t);
    };
    const juce::Font endFont (8.0f, juce::Font::bold);
    // Centres the 12 px high end captions on the screw's middle. Each keeps 6 px clear of the
    // nut's side corner, the left one aligned right and the right one aligned left.
    const auto captionTop = (int) std::floor (cy - 6.0f);
    if (leftCaption.isNotEmpty())
        add (leftCaption, 0, captionTop, (int) std::floor (cx - r - 6.0f), 12, endFont, juce::Justification::centredRight);
    if (rightCaption.isNotEmpty())
    {
        const auto x = (int) std::floor (cx + r + 6.0f);
        add (rightCaption, x, captionTop, getWidth() - x, 12, endFont, juce::Justification::centredLeft);
    }
    // The 80 px box is centred on the screw, not on the trim, so the caption follows centreOffset.
    if (captionShown)
        add (caption, (int) std::floor (cx - 40.0f), getHeight() - 13, 80, 13, juce::Font (9.5f, juce::Font::bold),
             juce::Justification::centred);
    return texts;
}

void ScrewTrim::paintScrew (juce::Graphics& g, float d, float cx) const
{
    const auto cy = d * 0.5f;
    const auto r = (d - 2.0f) * 0.5f;
    if (r <= 0.0f) // a trim too short for its caption has no screw to draw
        return;
    // The inner hexagon's flats lie 0.8 * 0.866 = 0.69 r from the centre, which leaves room for
    // the recess of radius 0.64 r drawn on it later.
    const auto h = 0.8f * r;
    const auto outer = hexagon (cx, cy, r);
    const auto inner = hexagon (cx, cy, h);

    // Nut facets, each lit by its outward direction.
    for (int k = 0; k < 6; ++k)
    {
        const auto a0 = 30.0f + 60.0f * (float) k, a1 = a0 + 60.0f;
        const auto o0 = polar (cx, cy, r, a0), o1 = polar (cx, cy, r, a1);
        const auto i0 = polar (cx, cy, h, a0), i1 = polar (cx, cy, h, a1);
        // The middle of the outer edge, taken from the centre and scaled to length 1, is the
        // facet's outward direction; the small floor prevents a division by zero.
        auto n = (o0 + o1) * 0.5f - juce::Point<float> (cx, cy);
        n /= std::max (n.getDistanceFromOrigin(), 1.0e-6f);
        // Light comes from the upper left. The top facet has n = (0, -1) and gets 0.6 + 0.3 * 0.75
        // = 0.825; the bottom one gets 0.375.
        const auto f = juce::jlimit (0.0f, 1.0f, 0.6f + 0.3f * (-0.66f * n.x - 0.75f * n.y));

        juce::Path facet;
        facet.startNewSubPath (o0);
        facet.lineTo (o1);
        facet.lineTo (i1);
        facet.lineTo (i0);
        facet.closeSubPath();
        juce::ColourGradient shade (metal (f + 0.07f), o0, metal (f - 0.07f), o1, false);
        shade.addColour (0.5, metal (f));
        g.setGradientFill (shade);
        g.fillPath (facet);
    }

    // Inner hexagon with a sheen.
    juce::ColourGradient face (juce::Colour (0xffc9c2b2), cx - 0.7f * h, cy - 0.7f * h,
                               juce::Colour (0xff8d867a), cx + 0.8f * h, cy + 0.9f * h, false);
    face.addColour (0.5, juce::Colour (0xffaea697));
    g.setGradientFill (face);
    g.fillPath (inner);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (inner);
        // Both ends are transparent, so the sheen is a diagonal band, strongest between 45 and 55
        // percent of the way.
        juce::ColourGradient sheen (juce::Colours::transparentWhite, cx - h, cy + 0.2f * h,
                                    juce::Colours::transparentWhite, cx + 0.6f * h, cy - h, false);
        sheen.addColour (0.45, juce::Colours::white.withAlpha (0.16f));
        sheen.addColour (0.55, juce::Colours::white.withAlpha (0.16f));
        g.setGradientFill (sheen);
        g.fillPath (inner);
    }

    // Outlines.
    juce::ColourGradient innerEdge (juce::Colours::white.withAlpha (0.5f), cx - r, cy - r,
                                    juce::Colours::black.withAlpha (0.5f), cx + r, cy + r, false);
    innerEdge.addColour (0.5, juce::Colours::transparentBlack);
    g.setGradientFill (innerEdge);
    g.strokePath (inner, juce::PathStrokeType (0.9f));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (outer, juce::PathStrokeType (1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.4f), cx - r, cy - r,
                                             juce::Colours::transparentWhite, cx, cy, false));
    g.strokePath (outer, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, -0.5f));

    // Recess.
    const auto u = 0.64f * r;
    const juce::Rectangle<float> recess (cx - u, cy - u, 2.0f * u, 2.0f * u);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0c0c0b), cy - u, juce::Colour (0xff2a2926), cy + u));
    g.fillEllipse (recess);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (recess, 1.0f);
    g.setColour (alpha255 (juce::Colours::white, 41));
    g.drawEllipse (recess.translated (0.0f, 0.9f), 0.7f);

    // Dome.
    const auto l = 0.86f * u;
    const auto dy = cy + 0.3f;
    const juce::Rectangle<float> dome (cx - l, dy - l, 2.0f * l, 2.0f * l);
    juce::ColourGradient domeFill (juce::Colour (0xffe6e2d8), cx - 0.25f * l, cy - 0.3f * l,
                                   juce::Colour (0xffa6a197), cx + 0.85f * l, cy + 0.95f * l, true);
    domeFill.addColour (0.5, juce::Colour (0xffcac5b9));
    g.setGradientFill (domeFill);
    g.fillEllipse (dome);
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path domePath;
        domePath.addEllipse (dome);
        g.reduceClipRegion (domePath);
        // Five fine rings from 0.33 to 0.93 of the dome's radius, dark for odd j and light for
        // even j.
        for (int j = 1; j <= 5; ++j)
        {
            const auto rr = (0.15f * (float) j + 0.18f) * l;
            g.setColour (j % 2 == 1 ? alpha255 (juce::Colours::black, 18) : alpha255 (juce::Colours::white, 23));
            g.drawEllipse (cx - rr, dy - rr, 2.0f * rr, 2.0f * rr, 0.7f);
        }
        g.setGradientFill (juce::ColourGradient (alpha255 (juce::Colours::white, 71), cx - 0.45f * l, cy - 0.5f * l,
                                                 juce::Colours::transparentWhite, cx + 0.2f * l, cy + 0.2f * l, true));
        g.fillEllipse (dome);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, cx, dy,
                                                 alpha255 (juce::Colours::black, 38), cx + 0.9f * l, cy + 0.9f * l, true));
        g.fillEllipse (dome);
    }
    juce::ColourGradient rim (alpha255 (juce::Colours::white, 153), cx - l, cy - l,
                              alpha255 (juce::Colours::black, 140), cx + l, cy + l, false);
    rim.addColour (0.5, juce::Colours::transparentWhite);
    g.setGradientFill (rim);
    g.drawEllipse (dome.reduced (0.9f), 1.2f);
    g.setColour (alpha255 (juce::Colours::black, 166));
    g.drawEllipse (dome, 0.8f);

    // Slot and pointer dot, turned with the value about the dome's centre.
    const auto theta = juce::degreesToRadians ((float) slider.getValue() * 280.0f - 140.0f);
    // Rotates about the origin first, then moves to the dome's centre, so the slot and dot below
    // are built around the origin. At 0 degrees the slot lies level with the dot at its left end.
    const auto frame = juce::AffineTransform::rotation (theta).translated (cx, dy);
    juce::Path slot;
    slot.addRoundedRectangle (-0.84f * l, -0.11f * l, 1.68f * l, 0.22f * l, 0.05f * l);
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    // The offset is added after the rotation, so the light edge stays at the lower right however
    // far the slot has turned.
    g.strokePath (slot, juce::PathStrokeType (0.7f), frame.translated (0.6f, 0.9f));
    g.setColour (juce::Colour (0xff1a1917));
    g.fillPath (slot, frame);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (slot, juce::PathStrokeType (0.6f), frame.translated (-0.3f, -0.5f));

    // The floor keeps the dot readable on small screws: with l = 10 the radius is 1.9, not 1.5.
    const auto dotRadius = std::max (0.15f * l, 1.9f);
    juce::Path dot;
    dot.addEllipse (-0.68f * l - dotRadius, -dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillPath (dot, frame.translated (0.3f, 0.8f));
    g.setColour (juce::Colour (0xff17191b));
    g.fillPath (dot, frame);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.strokePath (dot, juce::PathStrokeType (0.5f), frame.translated (0.0f, -0.3f));
}
