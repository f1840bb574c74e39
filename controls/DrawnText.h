/*
    A text as a control draws it: the words, the box they are drawn in, the font, the
    justification and a turn about a point. Controls that lay their texts out as a list and
    paint from it can also say where every word lands; the editor's layout checks read the
    glyphs' bounds from the same list.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
struct DrawnText
{
    DrawnText() = default;
    DrawnText (juce::String words, juce::Rectangle<float> box, juce::Font textFont,
               juce::Justification placement = juce::Justification::centred)
        : text (std::move (words))
        , area (box)
        , font (std::move (textFont))
        , justification (placement) {}

    juce::String text;
    juce::Rectangle<float> area; // the box it is drawn in
    juce::Font font { 12.0f };
    juce::Justification justification { juce::Justification::centred };
    bool ellipsis = true;  // shortened with an ellipsis when wider than the box
    float rotation = 0.0f; // radians, clockwise, about pivot
    juce::Point<float> pivot;
    juce::Rectangle<float> clip; // what the painter clips it to; empty: the component's bounds
};

// The bounds of the glyph outlines the text leaves, laid out as Graphics::drawText lays out one
// line in its box (with the turn applied); empty for a blank text. In the box's coordinates.
juce::Rectangle<float> inkBounds (const DrawnText& text);

// The same text moved by (dx, dy), its pivot with it.
DrawnText translated (DrawnText text, float dx, float dy);
} // namespace brovane
