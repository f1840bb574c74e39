/*
    The parallel mixer: section 1's drive, output and dry level, the return and send of each
    lane, and one strip per slot of the chain, shown docked over the editor (with a dimmed
    surround) or filling a window of its own. The panel reads the processor's parameters
    itself, follows the chain's structure and levels when its owner polls it, writes
    parameters only inside change gestures (a fader drag is one gesture from press to
    release), and hands add, remove, select, close and detach to its owner's callbacks.
*/
#pragma once

#include "controls/LabeledKnob.h"
#include "controls/MixerStrip.h"
#include "controls/PaintCaching.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ParameterTreeSource;

namespace brovane
{
struct CircuitSkin;

class MixerPanel : public juce::Component,
                   public juce::Timer,
                   public PartlyOpaque
{
public:
    explicit MixerPanel (ParameterTreeSource& processor);
    ~MixerPanel() override;

    // Follows the parameters: repaints when a section-1 level changed, rebuilds and lays out
    // the strips when the chain's structure changed (or always with force).
    void refreshFromParameters (bool force);
    // The slot whose chip is lit.
    void setSelectedSlot (int slot);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // Ends a flash once it has run out.
    void timerCallback() override;

    // Where the panel lays everything out: inset while docked, the whole panel when detached.
    juce::Rectangle<float> contentBounds() const noexcept;
    // The part the plate covers opaquely: the content box within its rounded corners.
    juce::Rectangle<int> opaqueArea() const override;
    // Index of the first strip containing the point, or -1.
    int stripAt (juce::Point<float> p) const noexcept;
    const std::vector<MixerStrip>& getStrips() const noexcept { return strips; }
    const MixerColumns& getColumns() const noexcept { return columns; }
    // The id of a strip's parameter (empty for ADD and for a slot in series).
    static juce::String stripParameterId (const MixerStrip& strip);
    // The strip's fader position 0..1 and its value text.
    float stripFraction (const MixerStrip& strip) const;
    juce::String valueText (const MixerStrip& strip) const;
    // The head label of a slot strip, e.g. "2 KV-76".
    juce::String slotLabel (const MixerStrip& strip) const;
    // The SEND knob of lane 1..6.
    LabeledKnob& sendKnob (int lane) { return *sendKnobs[(size_t) juce::jlimit (1, 6, lane) - 1]; }
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    // Opens typed entry on a strip, and closes it (applying the text or not).
    void beginEdit (int stripIndex);
    void commitEdit (bool apply);

    // "Now" in milliseconds for the flash; empty uses the framework's millisecond counter.
    void setClock (std::function<juce::uint32()> clock) { clockFunction = std::move (clock); }

    std::function<void()> onClose, onAddSlot, onDetach;
    std::function<void (int)> onSelectSlot, onRemoveSlot;
    // While docked: paints what the dimmed surround shows, in the panel's coordinates (the
    // owner's bare faceplate), in place of the controls behind the panel. Empty: they show.
    std::function<void (juce::Graphics&)> paintBackdrop;
    bool detached = false;
    const CircuitSkin* skin = nullptr;

    juce::TextButton detachButton { "DETACH" }, closeButton { "CLOSE" };

    int chainCount = 1;
    int selectedSlot = 0;
    int hoverStrip = -1;
    int dragStrip = -1;
    int flashIndex = -1;
    int editStrip = -1;

private:
    juce::RangedAudioParameter* parameterOf (const MixerStrip& strip) const;
    float plainValue (const juce::String& id) const;
    // Sets a strip's fader to fraction f as one complete change gesture.
    void setStripFraction (const MixerStrip& strip, float f);
    // The normalised value of a strip's parameter for fader fraction f.
    static float normalisedForFraction (const MixerStrip& strip, float f);
    void beginDrag (int stripIndex, float startY, float startFraction);
    void endDrag();
    void flashStrip (int stripIndex);
    void layOut();
    juce::uint32 now() const;

    void paintStrip (juce::Graphics& g, const CircuitSkin& s, int index);
    void paintPlate (juce::Graphics& g, const CircuitSkin& s, juce::Rectangle<float> content);

    juce::AudioProcessorValueTreeState& parameters;
    std::array<std::unique_ptr<LabeledKnob>, 6> sendKnobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sendAttachments;
    juce::Image texture;
    std::vector<MixerStrip> strips;
    MixerColumns columns;

    // What the strips were built from.
    bool structureKnown = false;
    int builtChainCount = 0;
    std::array<int, 10> slotCircuit {}, slotLane {};
    std::array<bool, 10> slotBypassed {};
    // The nine section-1 levels last shown (drive, out, dry, returns 1..6; missing reads 0).
    std::array<float, 9> shownLevels {};
    bool levelsKnown = false;

    // The fader drag: its parameter's gesture stays open from press to release.
    juce::RangedAudioParameter* dragParameter = nullptr;
    float dragStartFraction = 0.0f, dragStartY = 0.0f;

    juce::uint32 flashEnd = 0;
    std::unique_ptr<juce::TextEditor> valueEditor, retiredEditor;
    std::function<juce::uint32()> clockFunction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPanel)
};
} // namespace brovane
