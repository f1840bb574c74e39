/*
    The gain-reduction rail meter of the expanded view: two gain-reduction rails (left and
    right channel, each with a peak marker) beside two output level rails with a held peak.
    The rail mapping and painter are free functions because the controller bridge renders the
    same rails as art.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class RailReadingSource;

namespace brovane
{
// Height fraction 0..1 of a gain-reduction fill or marker for gr dB of reduction, on the VU
// scale's travel: 0 dB gives 0, 30 dB and more give 1.
float railFraction (float gainReductionDb) noexcept;

// Paints one rail into area. levelStyle: fraction is the empty part above a level fill that
// reaches the bottom; otherwise the gain-reduction fill grows down from the top by fraction.
// marker is a fraction of the height, negative for none; clip draws a level marker in red.
void drawRail (juce::Graphics& g, juce::Rectangle<float> area, bool levelStyle, float fraction,
               float marker, bool clip);

class GrRailMeter : public juce::Component,
                    public juce::Timer
{
public:
    // Fills rail A, rail B, peak A and peak B in dB of gain reduction.
    using Source = std::function<void (float&, float&, float&, float&)>;

    GrRailMeter();
    ~GrRailMeter() override;

    // Installs the source and starts polling it every 16 ms.
    void setSource (Source newSource);

    void paint (juce::Graphics& g) override;
    // Reads the source, then repaints what changed (repaintChangedRails).
    void timerCallback() override;
    // Repaints, while visible, the rows of each rail whose fill end or marker moved since the
    // last call (the whole rails the first time): the same pixels as repainting all, where it
    // matters. The editor calls it after writing the levels.
    void repaintChangedRails();
    // Where rail 0..3 stands (gain-reduction rails A and B, then level rails 1 and 2).
    juce::Rectangle<float> railArea (int rail) const noexcept;

    // Gain-reduction readings in dB, each kept in 0..30.
    float railA = 0.0f, railB = 0.0f, peakA = 0.0f, peakB = 0.0f;

    // Output levels and their held peaks in dB (-100 is silence), written by the editor.
    float levelLeft = -100.0f, levelRight = -100.0f;
    float levelPeakLeft = -100.0f, levelPeakRight = -100.0f;
    int levelHoldLeft = 0, levelHoldRight = 0;

    static constexpr int timerIntervalMs = 16;

private:
    // What decides a rail's pixels: its fill fraction, its marker (negative: none) and the
    // clip colour of a level marker.
    struct RailPicture
    {
        float fraction = 0.0f, marker = -1.0f;
        bool clip = false;
    };
    RailPicture pictureOf (int rail) const noexcept;

    Source source;
    std::array<RailPicture, 4> asked {};
    bool askedAny = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrRailMeter)
};

// The source the editor installs: the processor's two gain-reduction rails and their peak
// markers, each multiplied by the activity ramp (so they fade out while the slot is bypassed).
// The processor must outlive the meter.
GrRailMeter::Source railSourceOf (const RailReadingSource& processor);
} // namespace brovane
