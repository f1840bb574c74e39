#pragma once

// The editor's controls as the wiring code sees them: references to the knobs, trims, keys
// and selectors of the window (the editor owns them all), and the one question every piece of
// wiring asks of a slider, "is a mouse button down on it right now", behind a function that
// tests can drive.

#include "controls/LabeledKnob.h"
#include "controls/ScrewTrim.h"
#include "controls/StepSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brovane::wiring
{
// A process-wide stand-in for the mouse-down question, for tests that drive the whole editor;
// empty in normal use.
inline std::function<bool (const juce::Slider&)>& sliderMouseDownHook()
{
    static std::function<bool (const juce::Slider&)> hook;
    return hook;
}

struct EditorControls
{
    LabeledKnob& threshold;
    LabeledKnob& ratio;
    LabeledKnob& makeup;
    LabeledKnob& knee;
    LabeledKnob& attack;
    LabeledKnob& release;
    LabeledKnob& character;
    LabeledKnob& mix;
    LabeledKnob& input;
    LabeledKnob& output;
    LabeledKnob& scHpf;
    LabeledKnob& scLpf;
    LabeledKnob& timeConstant;
    LabeledKnob& arSelect;
    LabeledKnob& thresholdB;
    LabeledKnob& timeConstantB;
    LabeledKnob& makeupB;
    ScrewTrim& dcTrim;
    ScrewTrim& dcTrimB;

    juce::Button& link;
    juce::Button& autoGain;
    juce::Button& autoRelease;
    juce::Button& outComp;
    juce::Button& comp;
    juce::Button& limit;
    juce::Button& allIn;
    juce::Button& scInt;
    juce::Button& scExt;
    juce::Button& scListen;
    juce::Button& scOff;

    // The step selectors; null where the editor has not made one.
    StepSelector* stereoFourWay; // "Dual Mono" .. "Linked M/S"
    StepSelector* stereoTwoWay;  // "Link" / "Dual"
    StepSelector* audioMode;     // el8Audio
    juce::Component& ratioBlock; // the FET ratio keys

    // True while a mouse button is down on the slider (a drag under way). Empty asks the
    // process-wide hook, and without one the slider itself.
    std::function<bool (const juce::Slider&)> mouseDownTest;

    bool isMouseDownOn (const juce::Slider& slider) const
    {
        if (mouseDownTest)
            return mouseDownTest (slider);
        if (auto& hook = sliderMouseDownHook())
            return hook (slider);
        return slider.isMouseButtonDown();
    }
};
} // namespace brovane::wiring
