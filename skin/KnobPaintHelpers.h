#pragma once

// Small geometry and colour helpers shared by the knob painters. Knob geometry is proportional
// to the knob size s: positions are offsets from the knob centre and sizes are diameters, both
// in units of s; colours with a bare alpha byte are black or white at that alpha.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace brovane::knobpaint
{
// Alpha byte of a float alpha: 0 at or below 0, 255 at or above 1, else rounded.
inline juce::uint8 alphaByte (float f) noexcept
{
    if (! (f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return (juce::uint8) std::min (255, (int) std::lround (f * 255.0f));
}

inline juce::Colour black (int a) noexcept
{
    return juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) a);
}
inline juce::Colour white (int a) noexcept
{
    return juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) a);
}
inline juce::Colour blackF (float a) noexcept
{
    return black (alphaByte (a));
}
inline juce::Colour whiteF (float a) noexcept
{
    return white (alphaByte (a));
}
inline juce::Colour argb (juce::uint32 v) noexcept
{
    return juce::Colour (v);
}

// The knob frame: centre, size and the pixel unit u = s / 86 of the reference knob.
struct KnobFrame
{
    float cx = 0.0f, cy = 0.0f, s = 0.0f;

    KnobFrame (juce::Rectangle<float> box, float size) noexcept
        : cx (box.getCentreX())
        , cy (box.getCentreY())
        , s (size)
    {
    }

    float u() const noexcept { return s / 86.0f; }
    float x (float dx) const noexcept { return cx + dx * s; }
    float y (float dy) const noexcept { return cy + dy * s; }
    juce::Point<float> at (float dx, float dy) const noexcept { return { x (dx), y (dy) }; }

    // Circle of diameter d (units of s) centred at the offset (dx, dy).
    juce::Rectangle<float> disc (float d, float dx = 0.0f, float dy = 0.0f) const noexcept
    {
        return ellipse (d, d, dx, dy);
    }

    juce::Rectangle<float> ellipse (float w, float h, float dx = 0.0f, float dy = 0.0f) const noexcept
    {
        const auto ww = std::max (0.0f, w * s), hh = std::max (0.0f, h * s);
        return { x (dx) - ww * 0.5f, y (dy) - hh * 0.5f, ww, hh };
    }

    juce::Rectangle<float> capSquare() const noexcept { return disc (1.0f); }
};

// Radial gradient about a centre with the given radius (pixels) and stops (position, colour);
// the first and last stops sit at 0 and 1.
inline juce::ColourGradient radial (juce::Point<float> centre, float radius,
                                    std::initializer_list<std::pair<double, juce::Colour>> stops)
{
    const auto first = *stops.begin();
    const auto last = *(stops.end() - 1);
    juce::ColourGradient grad (first.second, centre, last.second,
                               centre.translated (std::max (radius, 1.0e-4f), 0.0f), true);
    for (auto it = stops.begin() + 1; it + 1 < stops.end(); ++it)
        grad.addColour (it->first, it->second);
    return grad;
}

// Linear gradient between two points with the given stops.
inline juce::ColourGradient linear (juce::Point<float> from, juce::Point<float> to,
                                    std::initializer_list<std::pair<double, juce::Colour>> stops)
{
    const auto first = *stops.begin();
    const auto last = *(stops.end() - 1);
    juce::ColourGradient grad (first.second, from, last.second, to, false);
    for (auto it = stops.begin() + 1; it + 1 < stops.end(); ++it)
        grad.addColour (it->first, it->second);
    return grad;
}

// Saves the state and reduces the clip to an ellipse until destroyed.
class ScopedEllipseClip
{
public:
    ScopedEllipseClip (juce::Graphics& gr, juce::Rectangle<float> area)
        : g (gr)
    {
        g.saveState();
        juce::Path p;
        p.addEllipse (area);
        g.reduceClipRegion (p);
    }

    ~ScopedEllipseClip() { g.restoreState(); }

    ScopedEllipseClip (const ScopedEllipseClip&) = delete;
    ScopedEllipseClip& operator= (const ScopedEllipseClip&) = delete;

private:
    juce::Graphics& g;
};

inline void fillEllipse (juce::Graphics& g, juce::Rectangle<float> r, const juce::ColourGradient& grad)
{
    g.setGradientFill (grad);
    g.fillEllipse (r);
}

inline void fillEllipse (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    g.setColour (c);
    g.fillEllipse (r);
}

inline void outline (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float line)
{
    g.setColour (c);
    g.drawEllipse (r, line);
}

// Strips along the top or bottom edge of a shape's square, as wide as the square.
inline void topStrip (juce::Graphics& g, juce::Rectangle<float> sq, float height, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (sq.withHeight (std::max (0.0f, height)));
}

inline void bottomStrip (juce::Graphics& g, juce::Rectangle<float> sq, float height, juce::Colour c)
{
    const auto h = std::max (0.0f, height);
    g.setColour (c);
    g.fillRect (sq.withTop (sq.getBottom() - h).withHeight (h));
}
} // namespace brovane::knobpaint
