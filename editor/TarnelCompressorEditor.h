#pragma once

// The plug-in's editor window. It opens on the processor's focused slot at the stored scale;
// the faceplates, controls and meters are built on this window.

#include "controls/PainterComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TarnelCompressorProcessor;

class TarnelCompressorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TarnelCompressorEditor (TarnelCompressorProcessor& owner);
    ~TarnelCompressorEditor() override;

    void paint (juce::Graphics& g) override;

    // Width and height of the design grid, in design pixels.
    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 782;

    // The chain bar's content and the FET ratio block: painted by functions the editor sets.
    class ChainContent : public PainterComponent
    {
    };
    class RatioBlock : public PainterComponent
    {
    };

private:
    TarnelCompressorProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelCompressorEditor)
};
