/*
    Picks one of a few named steps of a parameter: a caption over a value window between two
    arrow keys. The arrows step with wrap-around, the window opens a list of every step. It
    writes the parameter itself, one change gesture per choice, and shows the step nearest the
    parameter's value when its owner asks it to refresh. Message thread only.
*/
#pragma once

#include "controls/DrawnText.h"
#include "skin/CircuitSkin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class StepSelector : public juce::Component
{
public:
    // positions: the normalised parameter value of each step, or empty for evenly spread steps.
    StepSelector (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                  const juce::StringArray& items, const juce::String& caption,
                  std::vector<float> positions = {});

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Writes the step (limited to the items) inside one change gesture, then refreshes.
    // With fewer than two items nothing is written.
    void setIndex (int index);
    // The step nearest the parameter's normalised value; 0 without the parameter.
    int currentIndex() const;
    // Repaints when the parameter moved to another step.
    void refresh();
    // Binds to another parameter of the same tree, then refreshes.
    void setParameterId (const juce::String& newId);
    // The popup's result: 1..items selects that step, 0 (dismissed) and unknown ids do nothing.
    void handleMenuResult (int result);

    // The caption as drawn, and the row of the arrow keys and the value window (solid keys), in
    // the selector's coordinates.
    brovane::DrawnText captionText() const;
    juce::Rectangle<float> keyRow() const;

    int getShownIndex() const noexcept { return shownIndex; }
    const juce::String& getParameterId() const noexcept { return parameterId; }
    const juce::StringArray& getItems() const noexcept { return items; }

    bool plainCaption = false;                  // caption in plain dark text instead of engraved
    const brovane::CircuitSkin* skin = nullptr; // null paints with circuit 0's skin

private:
    juce::RangedAudioParameter* parameter() const;

    juce::AudioProcessorValueTreeState& tree;
    juce::String parameterId, caption;
    juce::StringArray items;
    std::vector<float> positions;
    int shownIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSelector)
};
