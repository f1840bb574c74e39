#pragma once

// A float host parameter whose text reader never lets a non-number through. Text typed by the
// user or received from outside is read with the framework's default reader (the decimal
// number at the start of the text, in natural units); that reader turns "nan" into a NaN,
// which would otherwise be stored as the parameter's value and reach the audio path.
// A NaN keeps the parameter where it is, infinities (including "-inf") land on the range ends.

#include <juce_audio_processors/juce_audio_processors.h>

class GuardedFloatParameter : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

    // Normalised position (0..1) for a text in natural units; the current position for a NaN.
    float getValueForText (const juce::String& text) const override;
};
