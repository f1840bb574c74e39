/*
 * Paints two plate primitives straight into the caller's graphics context. Text is built from one
 * or two offset shade passes with the ink on top, and leaves its font and colour set in the
 * context. The screw is a shaded disc with a turned cross slot, and its rotation is undone on
 * return.
 */
#include "EngravedText.h"

#include <cmath>

namespace brovane
{
void drawEngravedText (juce::Graphics& g, const CircuitSkin& skin, const juce::String& text,
                       juce::Rectangle<float> area, juce::Justification justification,
                       const juce::Font& font, float alpha)
{
    // A non-finite, zero or negative alpha paints nothing.
    if (! std::isfinite (alpha) || alpha <= 0.0f)
        return;

    g.setFont (font);

    auto pass = [&] (juce::Colour colour, float dy) {
        g.setColour (colour);
        g.drawText (text, area.translated (0.0f, dy), justification, true);
    };

    if (skin.darkInk)
    {
        // On a light plate only the lower edge of each letter catches light; dark plates get a
        // shadow above and a faint light below.
        pass (juce::Colours::white.withAlpha (juce::jmin (1.0f, alpha * 0.55f)), 1.0f);
    }
    else
    {
        pass (juce::Colours::black.withAlpha (juce::jmin (1.0f, alpha * 0.9f)), -1.0f);
        pass (juce::Colours::white.withAlpha (juce::jmin (1.0f, alpha * 0.06f)), 1.0f);
    }

    // A large alpha saturates the ink rather than wrapping the byte.
    const auto inkAlpha = juce::jlimit (0, 255, juce::roundToInt ((float) skin.ink.getAlpha() * alpha));
    // withAlpha replaces the ink's own alpha, hence the product above: 255 at alpha 0.5 gives 128.
    pass (skin.ink.withAlpha ((juce::uint8) inkAlpha), 0.0f);
}

void drawScrewHead (juce::Graphics& g, juce::Point<float> centre, float unit, float angleDegrees)
{
    const auto cx = centre.x;
    const auto cy = centre.y;
    const auto d = 12.0f * unit;
    const auto r = d * 0.5f;

    juce::ColourGradient head (juce::Colour (0xffc2bdb4), cx - 0.32f * r, cy - 0.44f * r,
                               juce::Colour (0xff221f1d), cx + r, cy + r, true);
    head.addColour (0.58, juce::Colour (0xff6a655e));
    head.addColour (0.88, juce::Colour (0xff332f2b));
    g.setGradientFill (head);
    g.fillEllipse (cx - r, cy - r, d, d);

    // Rotation starts only after the disc is painted, so its highlight stays at the upper left
    // whatever the angle.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (angleDegrees * juce::MathConstants<float>::pi / 180.0f, cx, cy));

    const auto v = 0.16f * d;
    const auto w = 1.7f * unit;
    const auto len = d - 2.0f * v;
    g.setColour (juce::Colour (0x9e000000));
    g.fillRect (juce::Rectangle<float> (cx - w * 0.5f, cy - r + v, w, len));
    g.fillRect (juce::Rectangle<float> (cx - r + v, cy - w * 0.5f, len, w));

    g.setColour (juce::Colour (0x38ffffff));
    g.fillRect (juce::Rectangle<float> (cx + w * 0.5f, cy - r + v, 0.6f * unit, len));
    g.fillRect (juce::Rectangle<float> (cx - r + v, cy + w * 0.5f, len, 0.6f * unit));
}
} // namespace brovane
