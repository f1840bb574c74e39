/*
    The level history of the expanded view: input level, output level and gain reduction of
    the last 0.5 to 30 seconds as three traces, newest at the right, read from the processor's
    level-history ring at every repaint (one column per physical pixel, windowed maxima,
    smoothed). Housing, window, plate and grid are cached in a static layer and the glass in a
    second one, both at physical pixel size. While expanded it offers zoom keys, Ctrl+wheel
    zoom and a pause that freezes a copy of the ring.
*/
#pragma once

#include "controls/DrawnText.h"
#include "controls/HistoryFade.h"
#include "controls/PaintCaching.h"
#include "processor/published/ProcessorReadings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace brovane
{
struct CircuitSkin;

class HistoryPanel : public juce::Component,
                     public juce::Timer
{
public:
    HistoryPanel();
    ~HistoryPanel() override;

    // Freezes the picture on a copy of the ring (true) or follows the live ring again.
    void setPaused (bool shouldPause);
    // The expanded view: zoom and pause keys shown, wheel zoom and click-to-pause active.
    void setExpanded (bool shouldExpand);
    // Divides the target span by factor (kept in 0.5..30 s).
    void zoomBy (float factor);

    void resized() override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    // The scale labels as drawn over the graph, each with the face as its clip.
    std::vector<DrawnText> drawnTexts() const;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Glides span toward spanTarget and repaints; runs every 16 ms while visible.
    void timerCallback() override;

    // Column values (dB) of the last paint.
    const std::vector<float>& inputColumns() const noexcept { return inputColumn; }
    const std::vector<float>& outputColumns() const noexcept { return outputColumn; }
    const std::vector<float>& reductionColumns() const noexcept { return reductionColumn; }

    const LevelHistorySource* history = nullptr; // the ring it reads (the processor's)
    bool expanded = false;
    float spanTarget = 8.0f; // seconds
    float span = 8.0f;       // seconds, follows spanTarget
    bool paused = false;
    std::vector<LevelHistoryRecord> snapshot;
    int snapshotWrite = 0;
    float thresholdLevel = std::numeric_limits<float>::quiet_NaN(); // dB; NaN draws no line
    const CircuitSkin* skin = nullptr;
    juce::Rectangle<float> pauseArea;

    juce::TextButton zoomInButton { "+" }, zoomOutButton { "-" }, pauseButton { "||" };

    static constexpr int timerIntervalMs = 16;

    // 20 log10 of a peak, -60 for silence (1e-5 and below), at most +3.
    static float historyDb (float peak) noexcept;
    // A max filter of the radius, then a triangular mean of the maxima; ends are clamped.
    static void smoothColumns (std::vector<float>& column, int radius);

    // The graph area below the face's top band: all that moves from frame to frame.
    juce::Rectangle<float> graphArea() const noexcept;

private:
    void rebuildLayers (const CircuitSkin& skin, juce::Rectangle<float> face, juce::Rectangle<float> graph, float scale);
    void readColumns (int n);
    template <typename Record>
    void readColumnsFrom (const Record* ring, int size, int writeIndex, int n);
    float windowBrightnessAt (float x, float y, float x0, float y0) const;

    std::vector<float> inputColumn, outputColumn, reductionColumn;
    juce::Image staticLayer, glassLayer, windowImage;
    juce::RectangleList<int> glassParts; // where the glass layer is not transparent
    HistoryFade fade;                    // the traces' fade toward the labels, from staticLayer
    // What the picture is drawn from, as the timer last asked for it to be drawn: a tick that
    // finds the same asks for no repaint, which would give the same pixels (a host that has not
    // played a block since, a stopped transport).
    struct FrameInputs
    {
        const LevelHistorySource* history = nullptr;
        int write = -1; // the live ring's write position; -1 while a snapshot is shown
        float span = 0.0f, threshold = 0.0f;
        bool paused = false;
        const CircuitSkin* skin = nullptr;

        bool operator== (const FrameInputs& other) const noexcept;
    };
    FrameInputs frameInputs() const noexcept;
    std::optional<FrameInputs> lastAsked;

    ShowingOnScreen showing;
    float cachedScale = 0.0f;
    const CircuitSkin* cachedSkin = nullptr;
    bool cachedExpanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};
} // namespace brovane
