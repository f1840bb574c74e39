/*
    The editor's look-and-feel. Every text button is drawn from a named style read from its
    component properties ("style", "flat", "icon", "slash", "sepLeft", "topShadow",
    "roundTop", "roundBottom"); panel keys follow the current circuit skin. Popup menus get a
    dark scheme and rotary sliders draw nothing (the knob widgets paint themselves).
*/
#pragma once

#include "CircuitSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BrovaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrovaneLookAndFeel();
    ~BrovaneLookAndFeel() override;

    // Skin of the circuit the editor shows; null paints as circuit 0. Not owned.
    const brovane::CircuitSkin* skin = nullptr;

    // Draws the whole button, body and label, from its properties and state.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Labels are part of the background drawing; nothing here.
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Knob widgets paint themselves; nothing here.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrovaneLookAndFeel)
};
