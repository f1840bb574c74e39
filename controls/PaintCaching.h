/*
    What the meters need to draw a frame cheaply: the physical pixel scale of a context, layers
    that hold the drawing that seldom changes (rendered once at the screen's pixel density and
    blitted back), and whether a part of a component lies under an opaque component drawn above
    it, where repainting it would change no pixel on the screen.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brovane
{
// Physical pixels per logical pixel of a context, kept in 0.5..4 (1 when not finite).
float pixelScaleOf (juce::Graphics& g);

// A cleared image of round(w * scale) x round(h * scale) pixels (at least 1 x 1) with the drawing
// of w x h logical pixels rendered into it through a scale transform. A drawing that covers every
// pixel opaquely (opaque) goes into an RGB image where the scale maps the size onto whole pixels:
// blitting it is a plain copy, with the same result. Otherwise, and for partly covered edge pixels
// at other scales, the image is ARGB.
juce::Image renderLayer (int w, int h, float scale, const std::function<void (juce::Graphics&)>& draw, bool opaque = false);

// Draws a layer made by renderLayer at the origin of the context (or with its first pixel at
// origin), through a scale of 1 / scale: the same pixels as drawing the whole image, at a cost
// that follows the clip, not the layer.
void drawLayer (juce::Graphics& g, const juce::Image& layer, float scale, juce::Point<int> origin = {});

// The parts of a layer that are not fully transparent, in the logical coordinates of the layer's
// drawing: per band of rows, the spans of columns holding any visible pixel (spans closer than
// a band's height are joined). Blitting a transparent pixel changes nothing, so a layer drawn
// within these parts alone gives the same pixels as the whole layer.
juce::RectangleList<int> visibleParts (const juce::Image& layer, float scale);

// Draws a layer as drawLayer does, within the parts of it that visibleParts found.
void drawLayer (juce::Graphics& g, const juce::Image& layer, float scale, const juce::RectangleList<int>& parts);

// A component that paints opaquely in a part of its bounds only (the docked mixer's plate inside
// its dimmed surround) names that part, in its own coordinates.
class PartlyOpaque
{
public:
    virtual ~PartlyOpaque() = default;
    virtual juce::Rectangle<int> opaqueArea() const = 0;
};

// Whether a component shows on the screen, as juce::Component::isShowing says: it and every parent
// are visible and its window is not minimised. isShowing asks the window system for the last on
// every call, a round trip to the X server; a meter that asks on every frame keeps that answer for
// intervalMs (visibility is read at every call).
class ShowingOnScreen
{
public:
    explicit ShowingOnScreen (juce::uint32 intervalMs = 250) noexcept
        : interval (intervalMs) {}

    bool operator() (const juce::Component& c);

private:
    juce::uint32 interval;
    const juce::ComponentPeer* peer = nullptr;
    juce::uint32 askedAt = 0;
    bool minimised = false;
};

// True when area (in c's coordinates) lies wholly under one visible component drawn above c or
// above one of c's ancestors, in a part that component paints opaquely (its whole bounds when it
// is opaque, its opaqueArea when it is PartlyOpaque).
bool isHiddenFromAbove (const juce::Component& c, juce::Rectangle<int> area);
} // namespace brovane
