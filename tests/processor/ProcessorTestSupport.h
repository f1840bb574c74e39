#pragma once

// Helpers for tests that drive the real processor: setting parameters by id in natural
// units, running blocks of a chosen size and building test signals.

#include "processor/TarnelCompressorProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace testsupport
{
// Sets a parameter in natural units (through its own range), as the host would.
inline void setParam (TarnelCompressorProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float getParam (TarnelCompressorProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// Runs the whole signal through the processor in blocks of the given size; stereo in place.
inline void runBlocks (TarnelCompressorProcessor& p, std::vector<float>& left, std::vector<float>& right, int block)
{
    juce::MidiBuffer midi;
    const int total = (int) left.size();
    const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (std::max (channels, 2), block);

    for (int pos = 0; pos < total; pos += block)
    {
        const int n = std::min (block, total - pos);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        buffer.copyFrom (0, 0, left.data() + pos, n);
        buffer.copyFrom (1, 0, right.data() + pos, n);
        p.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, left.begin() + pos);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, right.begin() + pos);
    }
}

inline std::vector<float> sine (int n, double hz, double sampleRate, float amplitude)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate);
    return v;
}

inline std::vector<float> noise (int n, float amplitude, int seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return v;
}

// Makes every slot of the chain transparent for a signal below -20 dBFS.
inline void makeTransparent (TarnelCompressorProcessor& p)
{
    for (int s = 0; s < 10; ++s)
        setParam (p, s == 0 ? juce::String ("threshold") : "threshold_s" + juce::String (s + 1), 0.0f);
}
} // namespace testsupport
