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

// A cleared ARGB image of round(w * scale) x round(h * scale) pixels (at least 1 x 1) with the
// drawing of w x h logical pixels rendered into it through a scale transform.
juce::Image renderLayer (int w, int h, float scale, const std::function<void (juce::Graphics&)>& draw);

// Draws a layer made by renderLayer at the origin of the context, through a scale of 1 / scale.
void drawLayer (juce::Graphics& g, const juce::Image& layer, float scale);

// A component that paints opaquely in a part of its bounds only (the docked mixer's plate inside
// its dimmed surround) names that part, in its own coordinates.
class PartlyOpaque
{
public:
    virtual ~PartlyOpaque() = default;
    virtual juce::Rectangle<int> opaqueArea() const = 0;
};

// True when area (in c's coordinates) lies wholly under one visible component drawn above c or
// above one of c's ancestors, in a part that component paints opaquely (its whole bounds when it
// is opaque, its opaqueArea when it is PartlyOpaque).
bool isHiddenFromAbove (const juce::Component& c, juce::Rectangle<int> area);
} // namespace brovane
