/*
    A screwdriver trimmer: a hexagonal nut with a slotted dome head that turns with its value
    (-140 to +140 degrees), captions at both ends of its travel and one below. The slider takes
    the drags and carries the owner's attachment; it draws nothing itself. Message thread only.
*/
#pragma once

#include "controls/DrawnText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ScrewTrim : public juce::Component
{
public:
    // The dragged part: 0..1 in steps of 0.001 over 120 px, painting nothing.
    class SilentSlider : public juce::Slider
    {
    public:
        SilentSlider();
        void paint (juce::Graphics&) override {}
    };

    ScrewTrim();

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setCaption (const juce::String& text);
    void setEndCaptions (const juce::String& left, const juce::String& right);

    // The end captions and the caption below as drawn, in the trim's coordinates.
    std::vector<brovane::DrawnText> drawnTexts() const;

    // Screw diameter and centre x as laid out now.
    float screwDiameter() const noexcept;
    float screwCentreX() const noexcept;

    SilentSlider slider;
    int centreOffset = 0;     // > 0 centre x; < 0 from the right edge; 0 the middle
    bool captionShown = true; // reserves 13 px at the bottom for the caption
    juce::Colour tint { 0xffd6d8da };

private:
    void paintScrew (juce::Graphics& g, float d, float cx) const;

    juce::String caption, leftCaption, rightCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrewTrim)
};
