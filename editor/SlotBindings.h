#pragma once

// The bindings of the editor's knobs and trims to the parameters of the shown slot: which
// control binds which base id, the order in which the nineteen slider attachments are dropped
// and made again when the slot or its circuit changes, how a drag under way across that
// rebinding keeps the host's change gestures balanced (the knobs and the two DC trims alike),
// and the OUTPUT knob's own binding while output compensation is on (the knob then shows
// outputGain - (makeupGain - outCompRef) and writes the parameter itself). Message thread only.

#include "editor/EditorControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace brovane::wiring
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

// The nineteen attachments, in declaration order: inputGain, outputGain, threshold, ratio,
// makeupGain, knee, attack, release, distortion, mix, scHPF, scLPF, timeConstant, arSelect,
// thresholdB, timeConstantB, makeupGainB, dcThreshold, dcThresholdB.
constexpr int numSlotAttachments = 19;
using SlotAttachments = std::array<std::unique_ptr<SliderAttachment>, numSlotAttachments>;
const std::array<const char*, numSlotAttachments>& attachmentBaseIds();
// Index of a base id in attachmentBaseIds, -1 for none.
int attachmentIndex (const juce::String& baseId);

// The order in which detach drops and attach makes them (the same list).
const std::array<const char*, numSlotAttachments>& rebindOrder();

struct KnobBinding
{
    LabeledKnob* knob;
    const char* baseId;
};
// The seventeen (knob, base id) pairs in their fixed order (THRESHOLD .. MAKE UP B).
std::array<KnobBinding, 17> knobParameterTable (EditorControls& controls);

struct SliderBinding
{
    juce::Slider* slider;
    const char* baseId;
};
// Every bound slider, the seventeen knobs then the two trims: the drags a rebinding must keep
// inside balanced gestures.
std::array<SliderBinding, 19> boundSliders (EditorControls& controls);

// The OUTPUT knob while output compensation is on.
double shownOutputGain (double outputGain, double makeupGain, double outCompRef) noexcept;
double outputGainForShown (double shown, double makeupGain, double outCompRef) noexcept;

// The editor's binding state, which other parts of the editor read: the slot the attachments
// address (-1 while none are made), true from a detach to the end of the next attach, and a
// gesture on outputGain that the OUTPUT knob holds while unbound.
struct BindingState
{
    int& wiredSlot;
    bool& rewiring;
    bool& outputGestureOpen;
};

class SlotBindings
{
public:
    // The tree, controls, attachment array and state must outlive this object.
    SlotBindings (juce::AudioProcessorValueTreeState& tree, EditorControls& controls, SlotAttachments& attachments,
                  BindingState state);

    // Drops every binding; a drag under way ends its gesture on the old slot's parameter.
    void detach();
    // Binds everything to the slot (0..9); a drag under way begins its gesture on the new one.
    void attach (int slot);

    // The refresh tick's rule for the OUTPUT knob, after outCompButton shows outComp: on, the
    // knob is unbound and shows the effective output; off, the binding is made again.
    void refreshOutputBinding (int slot);

    // The OUTPUT knob's slider callbacks (drag start, value change, drag end).
    void outputDragStarted (int slot);
    void outputValueChanged (int slot);
    void outputDragEnded (int slot);

    // Whether the OUTPUT attachment exists.
    bool outputBound() const noexcept;

    int& wiredSlot;
    bool& rewiring;
    bool& outputGestureOpen;

private:
    juce::Slider* sliderFor (const juce::String& baseId) const;
    void makeAttachment (const juce::String& baseId, int slot);

    juce::AudioProcessorValueTreeState& tree;
    EditorControls& controls;
    SlotAttachments& attachments;
};
} // namespace brovane::wiring
