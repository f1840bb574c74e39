#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// The history graph's traces fade out toward its scale labels: over the 95 px before the last
// 13 px of the graph the background layer is drawn again in 2 px strips of rising opacity
// ((i + 1) / 95)^4, each strip one pixel right of the last, then at full opacity over the last
// 13 px, so that there the background covers the traces completely.
//
// Ninety-five clipped blits a frame cost more than they need to. Where a pixel of the panel is
// 1, 2 or 4 device pixels, the same blends go in two blits: each device column lies in two
// strips at most, the left one first, so one layer holds every column's first strip and another
// its second, each pixel the background pixel already scaled as the framework's blend scales it
// for that strip (by its alpha + 1 at the first device column of the strip's run, by 255/256 of
// that inside it). Blitting such a premultiplied pixel at full opacity is that blend, so the two
// blits give the pixels of the strips drawn whole, as a repaint of the graph draws them; a clip
// whose edge cuts a strip would start a run there, blended one step apart, where the blits give
// the whole paint's pixels. At other scales the strips are drawn one by one.
class HistoryFade
{
public:
    // The graph's fade of a panel: `right` is the x where the last 13 px begin (the face's right
    // edge less 13), `top` and `height` the graph's rows, all in the panel's pixels.
    struct Area
    {
        int right = 0, top = 0, height = 0;

        bool operator== (const Area& o) const noexcept { return right == o.right && top == o.top && height == o.height; }
    };

    // Builds the two layers from the background (the panel's static layer, `scale` device
    // pixels per panel pixel); leaves none when the scale is not a whole number.
    void prepare (const juce::Image& background, float scale, Area area);

    // Draws the fade and the cover over what the context holds, through its clip.
    void draw (juce::Graphics& g, const juce::Image& background, float scale, Area area) const;

    // The strips one by one, then the cover: the pixels draw gives.
    static void drawStrips (juce::Graphics& g, const juce::Image& background, float scale, Area area);

    bool hasLayers() const noexcept { return firstBlends.isValid(); }

private:
    static void drawCover (juce::Graphics& g, const juce::Image& background, float scale, Area area);

    juce::Image firstBlends, secondBlends;
    Area preparedArea;
    float preparedScale = 0.0f;
};
} // namespace brovane
