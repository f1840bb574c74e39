/*
    The knob's value maps as slider ranges. A continuous map is a piecewise-linear curve through
    (value, position) pairs; a stepped map spreads discrete values over the travel (inside the
    range's ends when the range reaches beyond the steps) and snaps every value to the step
    whose position is nearest. Both scan a few pairs held by the range's functions.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace brovane
{
// Range through the pairs (values[i], positions[i]); the caller checks for at least two
// pairs of equal count. Positions are normalised (0..1); values need not be sorted.
juce::NormalisableRange<double> continuousMapRange (const std::vector<double>& values,
                                                    const std::vector<float>& positions);

// Positions of the steps on a range start..end: positions[i] when one is given per value,
// else spread evenly over 0..1, or over 0.02..0.98 where the range reaches beyond the steps.
std::vector<float> steppedMapPositions (double start, double end, const std::vector<double>& values,
                                        const std::vector<float>& positions);

// Range start..end through the steps at stepPositions (plus the range ends where they lie
// beyond the steps) whose legal values are the steps. At least two values.
juce::NormalisableRange<double> steppedMapRange (double start, double end, const std::vector<double>& values,
                                                 const std::vector<float>& stepPositions);
// The slider's present mapping as a range of its own, to put back later: exact for a range
// described by its ends, interval and skew; otherwise (an attachment's custom curve) a table of
// 513 samples of the slider's travel, interpolated, with the slider's interval.
juce::NormalisableRange<double> captureSliderRange (juce::Slider& slider);
} // namespace brovane
