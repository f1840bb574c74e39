/*
    Small shared helpers of the key and step painters: snapping, gradients and edge shadows.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane::paint
{
// Each of x, y, w and h rounded to the nearest whole number.
inline juce::Rectangle<float> snapped (juce::Rectangle<float> r)
{
    return r.toNearestInt().toFloat();
}

inline juce::Colour whiteAt (float a)
{
    return juce::Colours::white.withAlpha (a);
}
inline juce::Colour blackAt (float a)
{
    return juce::Colours::black.withAlpha (a);
}

// Top-to-bottom gradient over r with optional intermediate stops (proportion, colour).
inline juce::ColourGradient vertical (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom,
                                      std::initializer_list<std::pair<double, juce::Colour>> stops = {})
{
    auto grad = juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom());
    for (const auto& s : stops)
        grad.addColour (s.first, s.second);
    return grad;
}

// Shadow from colour at r's top edge fading to transparent black n pixels lower, filled
// into the top band of height n (rounded by cornerRadius when it is above 0).
inline void topShadow (juce::Graphics& g, juce::Rectangle<float> r, float n, juce::Colour colour, float cornerRadius)
{
    g.setGradientFill (juce::ColourGradient::vertical (colour, r.getY(), juce::Colours::transparentBlack, r.getY() + n));
    const juce::Rectangle<float> band (r.getX(), r.getY(), r.getWidth(), n);
    if (cornerRadius > 0.0f)
        g.fillRoundedRectangle (band, cornerRadius);
    else
        g.fillRect (band);
}

// The same from r's left edge to the right, into the left band of width n.
inline void leftShadow (juce::Graphics& g, juce::Rectangle<float> r, float n, juce::Colour colour, float cornerRadius)
{
    g.setGradientFill (juce::ColourGradient::horizontal (colour, r.getX(), juce::Colours::transparentBlack, r.getX() + n));
    const juce::Rectangle<float> band (r.getX(), r.getY(), n, r.getHeight());
    if (cornerRadius > 0.0f)
        g.fillRoundedRectangle (band, cornerRadius);
    else
        g.fillRect (band);
}
} // namespace brovane::paint
