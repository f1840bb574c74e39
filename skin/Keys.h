/*
    Procedural push keys of the front panels: grey hardware keys with an engraved label and
    dark lamp keys whose label glows when on, with their shared label, highlight and body
    shading. All sizes are in pixels of the Graphics' current coordinate space.
*/
#pragma once

#include "CircuitSkin.h"
#include "KeyLabelSettings.h"

namespace brovane
{
// Centred key label in the current font and colour, with keyLabelArrow's triangle when set.
void drawKeyLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

// Faint top and left edge light of a key of corner radius cornerRadius, alpha 0..1.
void drawKeyHighlight (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha);

// Face shading of a key: gradient, sheen, edge light and lower-right shade (alpha 0..1).
void drawKeyBody (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float alpha, bool sunken);

// Grey hardware push key; lit while on or down. accent gives the cream face when on,
// light the lighter key of the light plates. fontSize is the design label size.
void drawHardwareKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                      bool on, bool down, float fontSize, bool accent, bool light);

// Dark lamp key whose label glows when on. With a positive bezel the area is snapped,
// shrunk by the bezel and written back into area for the caller.
void drawLampKey (juce::Graphics& g, juce::Rectangle<float>& area, const juce::String& text,
                  bool on, const CircuitSkin& skin, float fontSize, float bezel);
} // namespace brovane
