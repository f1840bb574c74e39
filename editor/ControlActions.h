#pragma once

// What the editor's keys and a few slider callbacks write: the switch keys of the shown slot,
// the INT / EXT and COMP / LIMIT pairs, LINK (which copies side A into side B before it
// unlinks), -MAKEUP (output compensation keeps the effective output level), the host bypass,
// a circuit change as one undo step with its level compensation, the RATIO knob's all-buttons-
// in rule of the FET circuits, and side B driving side A while LINK is on. Every write is a
// gesture write; a parameter the tree lacks is not written and the rest of the action runs.
// Message thread only.

#include "editor/EditorControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TarnelCompressorProcessor;

namespace brovane::wiring
{
// autoGain: on writes 0.5 (the "0 dB" choice), off 0.
void writeAutoGain (juce::AudioProcessorValueTreeState& tree, int slot, bool on);
// A switch parameter (autoRelease, scListen, scOff, ...): 1 on, 0 off.
void writeSwitch (juce::AudioProcessorValueTreeState& tree, int slot, const juce::String& baseId, bool on);

// INT (external = false) or EXT: the other key goes off without notification, then scExternal
// is written 0 or 1 whatever the clicked key's own state.
void chooseSidechainSource (juce::AudioProcessorValueTreeState& tree, int slot, EditorControls& controls, bool external);
// COMP (limit = false) or LIMIT, the same way on optoMode.
void chooseOptoMode (juce::AudioProcessorValueTreeState& tree, int slot, EditorControls& controls, bool limit);

// LINK after its click: unlinking first copies side A into side B; then ctrlLink; then the
// channel captions (stereoMode read from the slot).
void linkClicked (juce::AudioProcessorValueTreeState& tree, int slot, EditorControls& controls);

// -MAKEUP after its click (on = its new state): on stores makeupGain as outCompRef; off moves
// outputGain by -(makeupGain - outCompRef), so the output level stays; then outComp.
void toggleOutputCompensation (juce::AudioProcessorValueTreeState& tree, int slot, bool on);

// The host bypass key: toggles the chain-wide bypass parameter.
void toggleBypass (juce::AudioProcessorValueTreeState& tree);

// The circuit keys: inside one undo transaction (closed by a scope guard, also when a step
// throws) the level compensation, the circuitType write (index x 0.125) and then rebuildFace
// (which sets the shown circuit and rebuilds the face).
void chooseCircuit (TarnelCompressorProcessor& processor, int slot, int circuit, const std::function<void()>& rebuildFace);

// The RATIO knob rule on the FET circuits (3, 4): a knob value from 38.5 up means all buttons
// in; allButtonsIn is written when it differs. Other circuits: nothing. The caller checks the
// gate (not rewiring; a ratio key writing, a drag, or the pointer over the knob).
void ratioKnobRule (juce::AudioProcessorValueTreeState& tree, int slot, int circuit, double knobValue);

// Side B of circuit 6 driving side A while linked. A drag on the B control opens a gesture on
// the A parameter, each B change sets the A slider with a synchronous notification (its
// attachment writes A inside that gesture) and the release closes it, on the same parameter
// even when the slot changed in between.
class LinkedSideB
{
public:
    struct Context
    {
        juce::AudioProcessorValueTreeState& tree;
        std::function<int()> slot;                             // the shown slot
        std::function<bool()> linked;                          // LINK's toggle state
        std::function<bool()> rewiring;                        // the bindings are being remade
        std::function<bool (const juce::Slider&)> mouseDownOn; // a drag is under way on it
    };

    LinkedSideB (Context context, juce::Slider& sideA, juce::Slider& sideB, juce::String sideABaseId);
    ~LinkedSideB();

    // The B slider's drag start, value change and drag end.
    void dragStarted();
    void valueChanged();
    void dragEnded();

    bool gestureOpen() const noexcept { return openParameter != nullptr; }

private:
    void openGesture();

    Context context;
    juce::Slider& a;
    juce::Slider& b;
    juce::String aBaseId;
    juce::RangedAudioParameter* openParameter = nullptr;
};
} // namespace brovane::wiring
