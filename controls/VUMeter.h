/*
    The editor's large needle meter: housing, bezel, window, the kit's VU face, a caption with
    the circuit's name, an optional arc over the gain-reduction range a preset suggests and a
    shadowed needle. In graph mode the window shows the compressor's transfer curve and a
    short level history instead.

    What does not move (housing, bezel, window and face, or the graph's panels, grids and
    scales) is rendered once into a layer at the screen's pixel density and blitted by every
    frame; the needle, the curve and the traces are drawn over it as before, so a frame shows
    the same pixels as when all is drawn directly. The meter covers its bounds opaquely, and its
    timer repaints only the part whose data changed: the needle's old and new place, the curve
    plot, the level traces or their readout. Parts hidden under an opaque component above (the
    docked mixer) are not repainted.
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
    // The part of the face a needle at db and its shadow reach (whole pixels, within the face).
    juce::Rectangle<int> needleArea (float db) const noexcept;
    // In graph mode: the curve plot, the level graph's inner area and its readout box, for a face.
    juce::Rectangle<float> curvePlotArea (juce::Rectangle<float> face) const noexcept;
    juce::Rectangle<float> levelGraphArea (juce::Rectangle<float> face) const noexcept;
    juce::Rectangle<float> readoutArea (juce::Rectangle<float> face) const noexcept;
    // What a change of the readout alone repaints: its rows across the whole level graph, whose
    // edges are those of a repaint of the traces (the framework's path fills cut into the edge
    // columns of a clip that a trace crosses, so no clip edge may fall where a trace runs).
    juce::Rectangle<int> readoutRepaintArea (juce::Rectangle<float> face) const noexcept;
    // The point of an input level on the graph's curve, and what its ring covers.
    juce::Point<float> inputPoint (float inputDb) const noexcept;
    juce::Rectangle<int> inputPointArea (float inputDb) const noexcept;

    // Draws what does not move from the cached layer (true) or directly, as the reference the
    // cached drawing is compared with (false).
    bool cachesStaticLayer = true;
    // How often the static layer has been rendered (for tests and diagnostics).
    int staticLayerRenders = 0;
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
    // Everything the static layer shows depends on; the layer is rendered again when it differs.
    struct StaticKey
    {
        const CircuitSkin* skin = nullptr;
        int width = 0, height = 0;
        float scale = 0.0f;
        juce::String label;
        bool zone = false;
        float zoneLow = 0.0f, zoneHigh = 0.0f;
        bool graph = false;

        bool operator== (const StaticKey& other) const noexcept;
    };
    // What the graph draws over its static layer, as the timer last asked for it to be drawn.
    struct GraphData
    {
        std::array<float, curveTableSize> curve {};
        bool curveValid = false;
        float threshold = 0.0f, ratio = 0.0f, knee = 0.0f, input = 0.0f;
        std::array<float, historyLength> in {}, out {}, reduction {};
        int write = -1;
        juce::String readout;
    };

    const CircuitSkin& currentSkin() const noexcept;
    StaticKey staticKeyFor (float scale) const;
    // Housing, bezel, window and face (or the graph's background), in the order of a frame.
    void paintStatic (juce::Graphics& g, juce::Rectangle<float> face);
    void paintNeedleFaceStatic (juce::Graphics& g, juce::Rectangle<float> face);
    void paintTransferGraphStatic (juce::Graphics& g, juce::Rectangle<float> face);
    // The needle, or the curve and the traces, then the glass and the caption plate.
    void paintNeedle (juce::Graphics& g, juce::Rectangle<float> face);
    void paintTransferGraphMoving (juce::Graphics& g, juce::Rectangle<float> face);
    juce::String readoutText() const;
    // Repaints the parts of the graph whose data changed since the timer last asked.
    void repaintChangedGraph();
    // Repaints an area unless it is hidden under an opaque component above the meter.
    void repaintVisible (juce::Rectangle<int> area);

    std::function<float()> source;
    juce::Image staticLayer, glareLayer;
    juce::RectangleList<int> glareParts; // where the glare layer is not transparent
    StaticKey staticKey;
    GraphData askedGraph;
    juce::Rectangle<int> needleShown; // where a painted needle may still show

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
} // namespace brovane
