/*
    Named button styles of the editor: capsule pills of the top bar (with their icons),
    skin-coloured ghost buttons, tabs, the drawer toggle and the skin-following panel keys.
*/
#include "ButtonStyles.h"

#include "ButtonIcons.h"
#include "Keys.h"
#include "Typefaces.h"

namespace brovane::buttons
{
namespace
{
// Sizes in this file are divided by 1.22 before getFont sees them, so 12.0f asks for about 9.84.
// Keys.cpp applies the same division at its own getFont calls, so sizes passed on to the key
// painters must stay undivided.
juce::Font fontOfSize (float size, int weight, float kerning = 0.0f)
{
    return getFont (size / 1.22f, weight, kerning);
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// The distance from white shrinks as t grows, which lightens the near-black body. Idle gives 255 -
// 240 = 15 for red and green and 17 for blue; hover (f = 0.952) gives 26 and 28; a press (f =
// 0.909) gives 36 and 38. A press outranks hover, and the cast drops the fraction.
juce::Colour capsuleBodyColour (const ButtonState& b)
{
    const float t = b.down ? 0.1f : (b.hover ? 0.05f : 0.0f);
    const float f = 1.0f / (1.0f + t);
    const auto rg = (juce::uint8) (255.0f - 240.0f * f);
    const auto bl = (juce::uint8) (255.0f - 238.0f * f);
    return juce::Colour (rg, rg, bl);
}

// The order of the tests sets the priority: a disabled button stays grey even when it is on or
// hovered, and an on button ignores hover. Only the idle colour depends on "flat".
juce::Colour capsuleTextColour (const ButtonState& b)
{
    if (! b.enabled)
        return juce::Colour (0xff4b4a48);
    if (b.on)
        return juce::Colour (0xff4f8bf7);
    if (b.hover)
        return juce::Colour (0xffe6e4df);
    return juce::Colour (b.flag ("flat") ? 0xffa9a7a2 : 0xffcfcdc8);
}

// Expects the text colour to be current in g already: the arrow, undo, redo, save, dots and
// plain-label branches draw with it as it stands. The bypass and ab branches set their own colours
// from on and hover. Several rectangles start at a literal 0, so the area must have its origin at
// (0, 0).
void drawCapsuleIcon (juce::Graphics& g, const ButtonState& b, const juce::String& icon, juce::Colour textColour)
{
    const auto w = b.area.getWidth(), h = b.area.getHeight();
    const auto cx = b.area.getCentreX(), cy = b.area.getCentreY();

    if (icon == "prev" || icon == "next")
    {
        // The sign mirrors the x offsets: for "prev" the stroke starts at cx + 2.2 and its tip
        // lands at cx - 2.2, pointing left.
        const float s = icon == "prev" ? -1.0f : 1.0f;
        juce::Path chevron;
        chevron.startNewSubPath (cx - 2.2f * s, cy - 5.0f);
        chevron.lineTo (cx + 2.2f * s, cy);
        chevron.lineTo (cx - 2.2f * s, cy + 5.0f);
        g.strokePath (chevron, roundStroke (1.6f));
    }
    else if (icon == "bypass")
    {
        const auto colour = b.on ? juce::Colour (b.hover ? 0xff507ef3 : 0xff255ef0)
                                 : juce::Colour (b.hover ? 0xffa9a7a2 : 0xff6f6d69);
        g.setColour (colour);
        // The scale turns the 79.39 x 86.8 outline into about 13.72 x 15 pixels, and the offsets
        // are half of that, which centres it. Change the scale and both offsets must change with
        // it.
        g.fillPath (capsuleIconPath (CapsuleIcon::bypass),
                    juce::AffineTransform::scale (0.17281106f).translated (cx - 6.859735f, cy - 7.5f));
    }
    else if (icon == "ab")
    {
        g.setFont (fontOfSize (15.5f, 600));
        g.setColour (juce::Colour (b.on ? 0xff4f8bf7 : (b.hover ? 0xffa9a7a2 : 0xff6f6d69)));
        if (b.flag ("slash"))
        {
            // The label ends 8 pixels before the right edge and the slash has a 10 pixel cell
            // there. At w = 40 the label box ends at 32 and the slash is centred on 35.
            g.drawText (b.label, juce::Rectangle<float> (0.0f, -1.0f, juce::jmax (w - 8.0f, 0.0f), h),
                        juce::Justification::centredRight, true);
            g.setColour (juce::Colour (0xff6f6d69));
            g.drawText ("/", juce::Rectangle<float> (w - 10.0f, -1.0f, 10.0f, h), juce::Justification::centred, true);
        }
        else
        {
            g.drawText (b.label, juce::Rectangle<float> (0.0f, -1.0f, w, h), juce::Justification::centredLeft, true);
        }
    }
    else if (icon == "undo" || icon == "redo" || icon == "save")
    {
        const auto which = icon == "undo" ? CapsuleIcon::undo : (icon == "redo" ? CapsuleIcon::redo : CapsuleIcon::save);
        // 24 units x 0.625 gives a 15 pixel icon, hence the offsets of 7.5. The transform moves
        // the outline's points before they are stroked, so the line stays 1.5 wide instead of
        // shrinking with the icon.
        g.strokePath (capsuleIconPath (which), roundStroke (1.5f),
                      juce::AffineTransform::scale (0.625f).translated (cx - 7.5f, cy - 7.5f));
    }
    else if (icon == "dots")
    {
        for (const auto dx : { -5.0f, 0.0f, 5.0f })
            g.fillEllipse (cx + dx - 1.6f, cy - 1.6f, 3.2f, 3.2f);
    }
    else if (icon == "name")
    {
        g.setFont (fontOfSize (12.5f, 500));
        // The text box is w - 50 wide and starts at 12, which leaves 12 pixels before the divider:
        // at w = 200 it spans 12 to 162 and the divider stands at 174. Below 50 pixels the width
        // stops at zero.
        g.drawText (b.label, juce::Rectangle<float> (12.0f, 0.0f, juce::jmax (juce::jmax (w - 24.0f, 0.0f) - 26.0f, 0.0f), h),
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff2d2d31));
        g.fillRect (juce::Rectangle<float> (w - 26.0f, cy - 7.0f, 1.0f, 14.0f));
        juce::Path chevron;
        chevron.startNewSubPath (w - 17.0f, cy - 2.0f);
        chevron.lineTo (w - 13.5f, cy + 1.5f);
        chevron.lineTo (w - 10.0f, cy - 2.0f);
        // The divider changed the current colour, so the text colour has to be set again for the
        // chevron.
        g.setColour (textColour);
        g.strokePath (chevron, roundStroke (1.5f));
    }
    else
    {
        // Reached for any other icon name, or when no icon property is set: the capsule is then a
        // plain text button.
        g.setFont (fontOfSize (12.0f, 600, 0.02f));
        g.drawText (b.label, b.area, juce::Justification::centred, true);
    }
}

// A small solid triangle standing in for the geometric-shape glyphs the embedded face
// lacks; sized to a glyph of the font and centred on its lower-case middle.
void fillSmallTriangle (juce::Graphics& g, const juce::Font& font, float left, float baseline, bool up)
{
    // Every measure follows from the font height. At a height of 14.32 the em is 10, so the
    // triangle is 5.6 wide and 4.2 high, its middle 2.7 above the baseline. y grows downwards, so
    // the upward form has its base at the larger y.
    const auto em = font.getHeight() / 1.432f;
    const auto w = 0.56f * em, h = 0.42f * em;
    const auto midY = baseline - 0.27f * em;
    juce::Path p;
    if (up)
        p.addTriangle (left, midY + h * 0.5f, left + w, midY + h * 0.5f, left + w * 0.5f, midY - h * 0.5f);
    else
        p.addTriangle (left, midY - h * 0.5f, left + w, midY - h * 0.5f, left + w * 0.5f, midY + h * 0.5f);
    g.fillPath (p);
}
} // namespace

// A null property set counts as one without the key, here and in the two accessors below, so a
// painter can query a state that carries no properties.
bool ButtonState::flag (const char* key) const
{
    return properties != nullptr && (bool) properties->getWithDefault (key, false);
}

float ButtonState::number (const char* key) const
{
    return properties != nullptr ? (float) (double) properties->getWithDefault (key, 0.0) : 0.0f;
}

juce::String ButtonState::text (const char* key) const
{
    return properties != nullptr ? properties->getWithDefault (key, juce::String()).toString() : juce::String();
}

void drawCapsule (juce::Graphics& g, const ButtonState& b)
{
    const auto w = b.area.getWidth(), h = b.area.getHeight();

    if (! b.flag ("flat"))
    {
        const auto r = h * 0.5f;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 11));
        // Lies one pixel lower than the body, which then covers all but a thin rim at the bottom.
        // Painting it after the body would lay the haze over the whole pill.
        g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 1.0f, w, h), r);
        g.setColour (capsuleBodyColour (b));
        g.fillRoundedRectangle (b.area, r);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
        // The half-pixel inset keeps the one pixel outline inside the area, and the clamps stop a
        // tiny button from giving a negative size.
        g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f)), r, 1.0f);
    }

    const auto textColour = capsuleTextColour (b);
    // Must come before the icon call, which relies on this colour being current.
    g.setColour (textColour);
    drawCapsuleIcon (g, b, b.text ("icon"), textColour);
}

void drawGhost (juce::Graphics& g, const ButtonState& b, const CircuitSkin& skin)
{
    // Defaults for the styles without a case below. Only styles 1, 2 and 8 replace the accent, and
    // only style 2 changes the on colour.
    juce::uint32 accent = 0xff4a3a20, onFill = 0xffb8443a;
    bool bright = false;
    switch (skin.style)
    {
        case 1:
            accent = 0xff31619c;
            break;
        case 2:
            accent = 0xffd9dbde;
            onFill = 0xffe8564a;
            bright = true;
            break;
        case 8:
            accent = 0xff23365a;
            break;
        default:
            break;
    }

    juce::Colour fill, text;
    if (b.on)
    {
        fill = juce::Colour (onFill);
        text = juce::Colour (0xfffff6ea);
    }
    else if (bright)
    {
        // A bright accent serves as both a faint tint and the text colour; the darker accents are
        // almost opaque and carry pale text instead.
        fill = juce::Colour (accent).withAlpha (b.hover ? 0.3f : 0.22f);
        text = juce::Colour (accent);
    }
    else
    {
        fill = juce::Colour (accent).withAlpha (b.hover ? 1.0f : 0.88f);
        text = juce::Colour (0xfff6efe0);
    }

    if (b.down)
    {
        // Darkens by 1/1.2 and keeps the alpha, so a translucent fill stays as translucent: a red
        // of 184 becomes 153. The text colour is left alone.
        auto dim = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.8333333f); };
        fill = juce::Colour (dim (fill.getRed()), dim (fill.getGreen()), dim (fill.getBlue()), fill.getAlpha());
    }

    g.setColour (fill);
    g.fillRoundedRectangle (b.area, 4.0f);
    g.setColour (text);

    const auto h = b.area.getHeight();
    const auto cx = b.area.getCentreX(), cy = b.area.getCentreY();
    if (b.label == "||")
    {
        // The bars span cx - 3.7 to cx - 1.3 and cx + 1.3 to cx + 3.7, so they mirror each other.
        // Only their height follows the button.
        g.fillRoundedRectangle (cx - 3.7f, cy - 0.2f * h, 2.4f, 0.4f * h, 1.0f);
        g.fillRoundedRectangle (cx + 1.3f, cy - 0.2f * h, 2.4f, 0.4f * h, 1.0f);
    }
    else if (b.label == ">")
    {
        const auto s = 0.378f * h;
        // The box of the triangle moves right by 0.12 of its width, because a triangle's mass lies
        // towards its base. At h = 20 it is 7.56 wide and shifts by about 0.9.
        const auto cx2 = cx + 0.04536f * h;
        juce::Path p;
        p.addTriangle (cx2 - s * 0.5f, cy - 0.21f * h, cx2 + s * 0.5f, cy, cx2 - s * 0.5f, cy + 0.21f * h);
        g.fillPath (p);
    }
    else
    {
        g.setFont (fontOfSize (12.0f, 600));
        g.drawText (b.label, juce::Rectangle<float> (0.0f, -1.5f, b.area.getWidth(), h), juce::Justification::centred, true);
    }
}

void drawTab (juce::Graphics& g, const ButtonState& b)
{
    g.setColour (b.on ? juce::Colour (0xff4a3a20) : juce::Colour (0xfffff4de).withAlpha (0.4f));
    g.fillRect (b.area);
    // An active tab is filled with the separator's own colour, so the line would not show there.
    if (! b.on && b.flag ("sepLeft"))
    {
        g.setColour (juce::Colour (0xff4a3a20));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1.5f, b.area.getHeight()));
    }
    g.setColour (juce::Colour (b.on ? 0xfff2e2c4 : 0xff5c4a2a));
    g.setFont (fontOfSize (10.0f, 400, 0.12f));
    g.drawText (b.label, b.area, juce::Justification::centred, true);
}

void drawDrawer (juce::Graphics& g, const ButtonState& b)
{
    const auto w = b.area.getWidth();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2a2826), b.area.getY(),
                                                       juce::Colour (0xff161514), b.area.getBottom()));
    g.fillRoundedRectangle (b.area, 4.0f);
    g.setColour (juce::Colour (0xff060606));
    g.drawRoundedRectangle (b.area, 4.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.fillRoundedRectangle (juce::Rectangle<float> (2.0f, 0.0f, juce::jmax (w - 4.0f, 0.0f), 1.0f), 0.5f);

    const auto font = fontOfSize (9.0f, 500, 0.12f);
    g.setFont (font);
    g.setColour (juce::Colour (b.on ? 0xffe2a44a : 0xffa8a29a));

    // The label and two spaces as text, then the triangle as a path of one glyph's advance.
    const auto text = b.label + "  ";
    const auto textWidth = font.getStringWidthFloat (text);
    // 0.6 em, using the same 1.432 as fillSmallTriangle; the two must agree. The triangle itself
    // is 0.56 em wide, which leaves a little room on both sides.
    const auto triangleAdvance = 0.6f * font.getHeight() / 1.432f;
    // When space is short the label gives way, not the triangle. With an advance of 6 and w = 60,
    // a 70 pixel text is cut to 54 and the pair starts at the left edge.
    const auto shownText = juce::jmin (textWidth, juce::jmax (w - triangleAdvance, 0.0f));
    const auto left = juce::jmax (b.area.getX(), b.area.getCentreX() - (shownText + triangleAdvance) * 0.5f);

    // The extra half pixel gives slack over the measured width, since drawText shortens text that
    // does not fit.
    g.drawText (text, juce::Rectangle<float> (left, b.area.getY(), shownText + 0.5f, b.area.getHeight()),
                juce::Justification::centredLeft, true);

    // Rebuilds the baseline of the vertically centred text line: its top is half a font height
    // above the centre, and the ascent leads down from there.
    const auto baseline = b.area.getCentreY() - font.getHeight() * 0.5f + font.getAscent();
    fillSmallTriangle (g, font, left + shownText + 0.02f * font.getHeight(), baseline, b.on);
}

// Styles 0, 3, 5, 7 and 8 give lamp keys whatever the flags say, and 4 and 6 give hardware keys.
// For styles 1 and 2 the flags decide: a lamp key needs both hardwareKeys and plainCap to be
// false.
bool panelKeyIsLamp (const CircuitSkin& skin, bool plainCap)
{
    const auto s = skin.style;
    return (! skin.hardwareKeys && ! plainCap && s != 4 && s != 6) || s == 0 || s == 3 || s == 5 || s == 7 || s == 8;
}

void drawPanelKey (juce::Graphics& g, const ButtonState& b, const CircuitSkin& skin, bool plainCap)
{
    const bool tall = b.area.getHeight() >= 24.0f;
    if (panelKeyIsLamp (skin, plainCap))
    {
        // A copy, because drawLampKey shrinks the rectangle it is given to the key's face.
        auto area = b.area;
        drawLampKey (g, area, b.label, b.on, skin, tall ? 12.5f : 11.0f, 1.5f);
    }
    else
    {
        // Style 2 turns the key cream while it is on, and style 4 uses the lighter cap. Only this
        // branch passes on the pressed state.
        drawHardwareKey (g, b.area, b.label, b.on, b.down, tall ? 12.0f : 11.0f, skin.style == 2, skin.style == 4);
    }
}
} // namespace brovane::buttons
