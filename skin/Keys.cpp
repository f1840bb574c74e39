/*
    Push keys drawn procedurally. The hardware key is a grey cap in a black frame whose label
    is engraved (light line below, dark text); a lit key looks pressed in with shadows at its
    top and left. The lamp key is a dark cap whose label glows in a warm lamp colour when on.
*/
#include "Keys.h"

#include "PaintHelpers.h"
#include "Typefaces.h"

namespace brovane
{
using namespace paint;

namespace
{
void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.fillPath (p);
}

// Key painters pass their own default here; the override is process-wide, so while it is set it
// applies to every label they draw.
int labelWeight (int ownDefault)
{
    return keyLabelWeightOverride > 0 ? keyLabelWeightOverride : ownDefault;
}

// The half-pixel inset puts the centre of a one pixel stroke inside the area, so the line does not
// spill over the edge. A very small area gives a zero size, not a negative one.
juce::Path insetOutline (juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path p;
    p.addRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                           juce::jmax (area.getWidth() - 1.0f, 0.0f),
                           juce::jmax (area.getHeight() - 1.0f, 0.0f), cornerRadius);
    return p;
}

juce::Rectangle<int> roundedRect (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y),
             juce::jmax (0, juce::roundToInt (w)), juce::jmax (0, juce::roundToInt (h)) };
}

// The clip is the half of the area below the diagonal from top right to bottom left, so of the
// whole outline only the right and bottom edges get painted. The 2 pixel margin keeps the stroke's
// outer side within the clip.
void drawLowerRightShade (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha)
{
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path wedge;
    wedge.addTriangle (area.getRight() + 2.0f, area.getY() - 2.0f,
                       area.getRight() + 2.0f, area.getBottom() + 2.0f,
                       area.getX() - 2.0f, area.getBottom() + 2.0f);
    g.reduceClipRegion (wedge);
    g.setColour (blackAt (alpha));
    g.strokePath (insetOutline (area, cornerRadius), juce::PathStrokeType (1.0f));
}
} // namespace

// Draws with the font and colour current in g, so callers set both first. They call it twice to
// engrave a label, and the arrow is then engraved along with the text.
void drawKeyLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto arrow = keyLabelArrow;
    // Any other value counts as no arrow.
    const bool knownArrow = arrow == 1 || arrow == -1 || arrow == 2 || arrow == -2;

    if (! knownArrow)
    {
        // A label wider than the key may wrap onto two lines; the minimum scale of 1.0 keeps the
        // letters from being squeezed. Labels with an arrow stay on one line.
        if (g.getCurrentFont().getStringWidthFloat (text) > area.getWidth())
            g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 2, 1.0f);
        else
            g.drawText (text, area, juce::Justification::centred, true);
        return;
    }

    const auto b = g.getCurrentFont().getHeight();
    const auto c = 0.55f * b;
    const auto d = 0.22f * b;
    // Centres the stack of text (b), arrow (0.55 b) and gap (0.22 b), 1.77 b in all. With b = 10
    // and the centre at y = 20, top is 11.15, and text below an arrow starts at 18.85.
    const auto top = area.getCentreY() - (b + c + d) * 0.5f;
    const auto cx = area.getCentreX();
    auto textAt = [&] (float y) {
        g.drawText (text, juce::Rectangle<float> (area.getX(), y, area.getWidth(), juce::jmax (b, 0.0f)),
                    juce::Justification::centred, true);
    };

    if (arrow == 1)
    {
        fillTriangle (g, { cx - 0.475f * b, top + c }, { cx + 0.475f * b, top + c }, { cx, top });
        textAt (top + c + d);
    }
    else if (arrow == -1)
    {
        textAt (top);
        fillTriangle (g, { cx - 0.475f * b, top + b + d }, { cx + 0.475f * b, top + b + d }, { cx, top + b + d + c });
    }
    else
    {
        // Sideways arrows also sit above the text. They are 0.8 b tall in a band of 0.55 b, so
        // centring makes them overhang it by 0.125 b at each side. At b = 10 that is 1.25 pixels,
        // less than the 2.2 pixel gap to the text.
        const auto t = top + (c - 0.8f * b) * 0.5f;
        const auto hw = 0.31f * b;
        if (arrow == 2)
            fillTriangle (g, { cx - hw, t }, { cx - hw, t + 0.8f * b }, { cx + hw, t + 0.4f * b });
        else
            fillTriangle (g, { cx + hw, t }, { cx + hw, t + 0.8f * b }, { cx - hw, t + 0.4f * b });
        textAt (top + c + d);
    }
}

// Lights the outline from the top left in two strokes: the left side fades downwards over 65% of
// the height, the top fades to the right over 65% of the width. The two clips meet at x + r + 1.5,
// so the corner is not painted twice. Change one clip and the other has to follow.
void drawKeyHighlight (juce::Graphics& g, juce::Rectangle<float> area, float r, float alpha)
{
    const auto outline = insetOutline (area, r);
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundedRect (x - 2.0f, y - 2.0f, r + 3.5f, h + 4.0f));
        g.setGradientFill (juce::ColourGradient::vertical (whiteAt (alpha), y, juce::Colours::transparentWhite, y + 0.65f * h));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundedRect (x + r + 1.5f, y - 2.0f, w - r + 0.5f, r + 3.5f));
        g.setGradientFill (juce::ColourGradient::horizontal (whiteAt (alpha), x, juce::Colours::transparentWhite, x + 0.65f * w));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }
}

// Adds only translucent shading, so the caller must fill the face first. The clip holds the square
// fills and the oval sheen, which starts above the area, inside the rounded corners. The factor a
// scales every layer, and a sunken face gets weaker layers and no sheen.
void drawKeyBody (juce::Graphics& g, juce::Rectangle<float> area, float r, float a, bool sunken)
{
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path face;
    face.addRoundedRectangle (area, r);
    g.reduceClipRegion (face);

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (! sunken)
    {
        g.setGradientFill (vertical (area, whiteAt (0.12f * a), blackAt (0.14f * a),
                                     { { 0.5, juce::Colours::transparentWhite } }));
        g.fillRect (area);

        const auto sx = x + 0.5f * w, sy = y + 0.22f * h;
        // The gradient and the ellipse share a centre at 0.22 h: the ellipse starts at -0.055 h
        // and is 0.55 h tall. The light fades out at a radius of 0.275 h, so on a wide key it
        // stays a round spot in the middle.
        g.setGradientFill (juce::ColourGradient (whiteAt (0.1f * a), sx, sy,
                                                 juce::Colours::transparentWhite, sx + 0.275f * h, sy, true));
        g.fillEllipse (x + 0.05f * w, y - 0.055f * h, 0.9f * w, 0.55f * h);

        drawKeyHighlight (g, area, r, 0.22f * a);
        drawLowerRightShade (g, area, r, 0.28f * a);
    }
    else
    {
        g.setGradientFill (vertical (area, whiteAt (0.065f * a), juce::Colours::transparentBlack,
                                     { { 0.5, juce::Colours::transparentWhite } }));
        g.fillRect (area);
        drawKeyHighlight (g, area, r, 0.045f * a);
        drawLowerRightShade (g, area, r, 0.065f * a);
    }
}

// Three looks are possible: raised, pressed grey, and cream. Cream needs both accent and on, so an
// accent key that is merely held down is pressed grey. Each look paints in the same order: frame,
// face, shading, then edge lights or shadows, and the label last.
void drawHardwareKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                      bool on, bool down, float fontSize, bool accent, bool light)
{
    const bool lit = on || down;
    const bool cream = accent && on;
    const auto a = snapped (area);

    g.setColour (juce::Colour (light ? 0xff3c3c3e : 0xff0a0a0b));
    g.fillRoundedRectangle (a, 3.0f);

    const juce::Rectangle<float> face (a.getX() + 1.5f, a.getY() + 1.5f,
                                       juce::jmax (a.getWidth() - 3.0f, 0.0f),
                                       juce::jmax (a.getHeight() - 3.0f, 0.0f));

    // Runs after drawKeyBody in both lit looks, because the body shading would otherwise lie on
    // top of the shadows that make the cap look pressed in.
    auto pressedShadows = [&] (float topAlpha, float leftAlpha) {
        topShadow (g, face, 3.0f, blackAt (topAlpha), 2.0f);
        leftShadow (g, face, 3.0f, blackAt (leftAlpha), 2.0f);
    };

    if (! lit)
    {
        if (light)
            g.setGradientFill (vertical (face, juce::Colour (0xffd6d6d7), juce::Colour (0xffb6b6b8),
                                         { { 0.35, juce::Colour (0xffd0d0d1) }, { 0.7, juce::Colour (0xffc7c7c8) } }));
        else
            g.setGradientFill (vertical (face, juce::Colour (0xffc6c6cb), juce::Colour (0xff85858b),
                                         { { 0.35, juce::Colour (0xffb6b6bb) }, { 0.7, juce::Colour (0xffa0a0a6) } }));
        g.fillRoundedRectangle (face, 2.0f);
        drawKeyBody (g, face, 2.0f, 1.0f, false);
        // Only a raised key gets these two light lines on its top edge, the second one weaker and
        // a pixel lower.
        g.setColour (whiteAt (0.55f));
        g.fillRect (juce::Rectangle<float> (face.getX() + 2.0f, face.getY(), juce::jmax (face.getWidth() - 4.0f, 0.0f), 1.0f));
        g.setColour (whiteAt (0.15f));
        g.fillRect (juce::Rectangle<float> (face.getX() + 1.0f, face.getY() + 1.0f, juce::jmax (face.getWidth() - 2.0f, 0.0f), 1.0f));
    }
    else if (cream)
    {
        g.setGradientFill (vertical (face, juce::Colour (0xfffefefd), juce::Colour (0xffd8d5cd),
                                     { { 0.45, juce::Colour (0xfff4f2ec) } }));
        g.fillRoundedRectangle (face, 2.0f);
        drawKeyBody (g, face, 2.0f, 0.6f, false);
        pressedShadows (0.28f, 0.2f);
    }
    else
    {
        if (light)
            g.setGradientFill (vertical (face, juce::Colour (0xffbcbcbe), juce::Colour (0xffa4a4a7)));
        else
            g.setGradientFill (vertical (face, juce::Colour (0xffa7a7ad), juce::Colour (0xff87878e)));
        g.fillRoundedRectangle (face, 2.0f);
        drawKeyBody (g, face, 2.0f, 0.8f, false);
        pressedShadows (0.4f, 0.3f);
    }

    g.setFont (getFont (fontSize / 1.22f, labelWeight (500)));
    // The light copy goes down first and the dark one a pixel higher, so light shows only beneath
    // the letters. It is weaker on a pressed grey cap; cream keeps the full strength.
    g.setColour (whiteAt (lit && ! cream ? 0.3f : 0.55f));
    drawKeyLabel (g, text, face);
    g.setColour (juce::Colour (cream ? 0xff4a4a4c : (lit ? 0xff1e1e20 : 0xff2a2a2c)));
    drawKeyLabel (g, text, face.translated (0.0f, -1.0f));
}

// The area is both input and output: with a bezel it comes back shrunk to the face inside the
// frame, otherwise it is unchanged. Callers that still need the outer bounds must pass a copy.
void drawLampKey (juce::Graphics& g, juce::Rectangle<float>& area, const juce::String& text,
                  bool on, const CircuitSkin& skin, float fontSize, float bezel)
{
    const auto lamp = juce::Colour (skin.style == 5 ? 0xffe8d9b4 : 0xffe2a44a);
    const bool warm = skin.style == 0 || skin.style == 3 || skin.style == 5;
    float radius = 4.0f;

    if (bezel > 0.0f)
    {
        auto a = snapped (area);
        radius = 2.0f;
        if (warm)
        {
            // Warm styles give up one pixel at the bottom in both states, so the cap keeps its
            // size when toggled; the lip is lit only when on. With a bezel of 1.5, a height of 24
            // leaves a frame of 23 and a face of 20.
            const auto lip = juce::jmin (a.getHeight(), 1.0f);
            if (on)
            {
                g.setColour (whiteAt (0.06f));
                g.fillRect (juce::Rectangle<float> (a.getX() + 3.0f, a.getBottom() - lip,
                                                    juce::jmax (a.getWidth() - 6.0f, 0.0f), lip));
            }
            a.setHeight (a.getHeight() - lip);
        }
        g.setColour (juce::Colour (0xff0a0a0b));
        g.fillRoundedRectangle (a, 3.0f);
        area = a.reduced (bezel);
    }

    // Taken after the bezel step, so that everything below draws on the shrunken face.
    const auto r = area;
    const auto font = getFont (fontSize / 1.22f, labelWeight (400));

    if (on)
    {
        g.setGradientFill (warm ? vertical (r, juce::Colour (0xff181716), juce::Colour (0xff23211f))
                                : vertical (r, juce::Colour (0xff131211), juce::Colour (0xff1e1c1a)));
        g.fillRoundedRectangle (r, radius);
        drawKeyBody (g, r, radius, 0.8f, true);
        if (bezel <= 0.0f)
        {
            g.setColour (juce::Colour (0xff050505));
            g.drawRoundedRectangle (r, radius, 1.0f);
        }
        // Laid over the face and its shading, but before the label, so the glowing text is not
        // darkened.
        topShadow (g, r, 3.0f, blackAt (0.4f), radius);
        leftShadow (g, r, 3.0f, blackAt (0.3f), radius);

        g.setFont (font);
        // Styles 0 and 3 use a duller lamp. Style 5 counts as warm for its cap but keeps the pale
        // lamp colour chosen at the top; the others glow amber.
        g.setColour (skin.style == 0 || skin.style == 3 ? juce::Colour (0xffd9b070) : lamp);
        drawKeyLabel (g, text, r.translated (0.0f, -1.0f));
    }
    else
    {
        // Without a frame the key casts its own shadow, 2 pixels lower. The cap painted next
        // covers the rest of it, so this has to come first, and it reaches 2 pixels below the
        // area.
        if (bezel <= 0.0f)
        {
            g.setColour (blackAt (0.7f));
            g.fillRoundedRectangle (r.translated (0.0f, 2.0f), radius);
        }
        if (warm)
            g.setGradientFill (vertical (r, juce::Colour (0xff2f2f34), juce::Colour (0xff161618),
                                         { { 0.35, juce::Colour (0xff29292d) }, { 0.7, juce::Colour (0xff202023) } }));
        else
            g.setGradientFill (vertical (r, juce::Colour (0xff2a2a2f), juce::Colour (0xff111113),
                                         { { 0.35, juce::Colour (0xff242428) }, { 0.7, juce::Colour (0xff1b1b1e) } }));
        g.fillRoundedRectangle (r, radius);
        // Both lamp states use the weaker sunken shading, here at full strength and at 0.8 when
        // lit.
        drawKeyBody (g, r, radius, 1.0f, true);
        if (bezel <= 0.0f)
        {
            g.setColour (juce::Colour (0xff060606));
            g.drawRoundedRectangle (r, radius, 1.0f);
        }
        g.setColour (whiteAt (0.13f));
        g.fillRoundedRectangle (juce::Rectangle<float> (r.getX() + 1.5f, r.getY(), juce::jmax (r.getWidth() - 3.0f, 0.0f), 1.2f), 0.5f);

        g.setFont (font);
        // The reverse of the hardware key: the dark copy lies one pixel above the pale text, as a
        // shadow from the upper edge of the engraving.
        g.setColour (blackAt (0.9f));
        drawKeyLabel (g, text, r.translated (0.0f, -2.0f));
        g.setColour (juce::Colour (0xffb9b9bd));
        drawKeyLabel (g, text, r.translated (0.0f, -1.0f));
    }
}
} // namespace brovane
