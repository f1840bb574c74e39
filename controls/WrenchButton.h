/*
    The settings button: a text button without text whose look is entirely the look-and-feel's
    button background, which draws the body and icon chosen by the button's properties.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class WrenchButton : public juce::TextButton
{
public:
    WrenchButton() = default;

    // Only the look-and-feel's background, in the button's colour and state; no text.
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenchButton)
};
