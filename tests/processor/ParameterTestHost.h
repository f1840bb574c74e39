#pragma once

// A bare processor that owns a parameter tree built from the plug-in's layout, so the
// parameter tests see exactly what the host sees without the rest of the processor.

#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

class ParameterTestHost : public juce::AudioProcessor
{
public:
    ParameterTestHost() = default;

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = tree.getParameter (id);
        if (p == nullptr)
            ADD_FAILURE() << "no parameter " << id;
        return p != nullptr ? *p : *tree.getParameter ("chainSize");
    }

    juce::String idAt (int position) const // 1-based host position
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (getParameters()[position - 1]);
        return p != nullptr ? p->paramID : juce::String();
    }

    // Text the host shows for a natural value, which the framework snaps on the way.
    juce::String textFor (const juce::String& id, float natural)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (natural), 0);
    }

    // Natural value stored after the host sets the parameter from typed text.
    float naturalFromText (const juce::String& id, const juce::String& text)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.getValueForText (text));
        return p.convertFrom0to1 (p.getValue());
    }

    juce::AudioProcessorValueTreeState tree { *this, nullptr, "Parameters", TarnelCompressorProcessor::createParameterLayout() };

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
