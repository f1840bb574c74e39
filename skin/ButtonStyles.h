/*
    The painters behind BrovaneLookAndFeel's named button styles, one per style family.
*/
#pragma once

#include "CircuitSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane::buttons
{
// What a button painter needs to know about the button being drawn.
struct ButtonState
{
    juce::Rectangle<float> area; // local bounds (0, 0, w, h)
    juce::String label;          // text of a TextButton, else empty
    bool on = false;             // toggle state
    bool down = false;
    bool hover = false;
    bool enabled = true;
    const juce::NamedValueSet* properties = nullptr;

    bool flag (const char* key) const;
    float number (const char* key) const;
    juce::String text (const char* key) const;
};

// Top-bar pill with an optional icon ("flat", "icon", "slash").
void drawCapsule (juce::Graphics& g, const ButtonState& b);

// Filled button coloured by the skin style.
void drawGhost (juce::Graphics& g, const ButtonState& b, const CircuitSkin& skin);

// Flat tab ("sepLeft").
void drawTab (juce::Graphics& g, const ButtonState& b);

// Drawer toggle: the label followed by a small up (on) or down (off) triangle.
void drawDrawer (juce::Graphics& g, const ButtonState& b);

// Panel key following the skin: lamp key or hardware key. plainCap is the "cap" style.
void drawPanelKey (juce::Graphics& g, const ButtonState& b, const CircuitSkin& skin, bool plainCap);

// True when the skin's panel keys are lamp keys (plainCap: the "cap" style).
bool panelKeyIsLamp (const CircuitSkin& skin, bool plainCap);
} // namespace brovane::buttons
