#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace brovane
{
/** Piecewise-linear lookup of x in the table (xs, ys), computed in double precision: below the
    first x the first y, beyond the last x the last y; an empty table gives 0. */
float interpolateTable (const std::vector<double>& xs, const std::vector<float>& ys, double x);

/** KV-670's 0..10 threshold dial reading of a threshold in dB: -60 dB reads "10.0", -30 dB
    "5.0" and 0 dB "0.0". */
juce::String dialText (double thresholdDb);

/** The dial table behind dialText: -60 dB at 1, 0 dB at 0. */
const std::vector<double>& dialTableX();
const std::vector<float>& dialTableY();

/** The normalised positions of plain values in the range of one parameter of the tree, each
    snapped to a legal value first; empty when the parameter does not exist. */
std::vector<float> normalisedPositions (juce::AudioProcessorValueTreeState& tree,
                                        const juce::String& parameterId,
                                        const std::vector<float>& values);
} // namespace brovane
