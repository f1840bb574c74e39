#pragma once

// Test signals for the host: a WAV file, or a generated signal described as
//   sine:HZ:DBFS:SECONDS   noise:DBFS:SECONDS   silence:SECONDS   impulse:DBFS:SECONDS
// Generated signals are stereo; noise is deterministic (a fixed seed).

#include <juce_audio_basics/juce_audio_basics.h>

struct SignalResult
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0; // the file's rate; 0 for generated signals
    juce::String error;      // empty on success
};

// Reads or generates a signal; a generated one uses the given sample rate.
SignalResult loadSignal (const juce::String& description, double sampleRate);

// Writes a 32-bit float WAV file; returns an error text or an empty string.
juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
