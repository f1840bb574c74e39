/*
    The editor's large needle meter: housing, bezel, window, the kit's VU face, a caption with
    the circuit's name, an optional arc over the gain-reduction range a preset suggests and a
    shadowed needle. In graph mode the window shows the compressor's transfer curve and a
    short level history instead.
*/
#pragma once

#include "controls/DrawnText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace brovane
{
struct CircuitSkin;

// Colour of the printed VU scale on a skin style: light on style 2, blue on the linear scale of
// style 1, dark brown otherwise (shared with the controller's VU art).
juce::Colour vuScaleColourFor (int style) noexcept;

class VUMeter : public juce::Component,
                public juce::Timer
{
public:
    static constexpr int historyLength = 300;
    static constexpr int curveTableSize = 91;
    static constexpr int timerIntervalMs = 16;

    VUMeter();
    ~VUMeter() override;

    // The value to show in dB (0 dB at the right end of the scale); polled every 16 ms.
    void setSource (std::function<float()> newSource);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Face rectangle for the present size (empty below 32 px in either direction).
    juce::Rectangle<float> faceArea() const noexcept;
    // Needle angle in radians, clockwise from straight up, for a value in dB.
    float needleAngle (float db) const noexcept;
    // Output level (dB) of the graph's transfer curve for an input level (dB).
    float curveOutput (float inputDb) const noexcept;
    // In graph mode the history's scale labels as drawn, each with the history's area as its
    // clip; none in the needle view.
    std::vector<DrawnText> drawnTexts() const;

    float value = 0.0f;
    float shownValue = 0.0f;
    juce::String label;
    float zoneLow = 0.0f, zoneHigh = 0.0f; // dB of gain reduction
    bool zoneVisible = false;
    bool graphMode = false;
    const CircuitSkin* skin = nullptr;

    float curveThreshold = -30.0f;
    float curveRatio = 4.0f;
    float curveKnee = 0.0f;
    std::array<float, curveTableSize> curveTable {};
    bool curveTableValid = false;
    float inputLevel = -60.0f;

    std::array<float, historyLength> historyInput {}, historyOutput {}, historyReduction {};
    int historyWrite = 0;

private:
    const CircuitSkin& currentSkin() const noexcept;
    void paintNeedleFace (juce::Graphics& g, juce::Rectangle<float> face);
    void paintTransferGraph (juce::Graphics& g, juce::Rectangle<float> face);
    // The graph's history area inside the right panel, in whole pixels.
    static juce::Rectangle<float> historyArea (juce::Rectangle<float> face) noexcept;

    std::function<float()> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
} // namespace brovane
