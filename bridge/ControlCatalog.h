#pragma once

// The control catalog: for one slot of the chain, the 31 controls a controller application can
// show and operate, always the same roles in the same order, each bound to the slot's parameter,
// marked available or not for the slot's circuit, and carrying how the parameter's value maps to
// a knob position on that circuit. Built fresh on every request; it only reads.

#include "processor/dsp/CircuitTraits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

class TarnelCompressorProcessor;

namespace brovane
{
struct ControlEntry
{
    juce::String role, id, label, group;
    int kind = 0; // 0 knob, 1 steps, 2 switch
    bool available = true;
    bool inverted = false;
    bool hasRange = false;
    double rangeMin = 0.0, rangeMax = 1.0;
    bool logScale = false;
    std::vector<double> mapValues;
    std::vector<float> mapPositions;
    std::vector<double> stepValues;
    juce::StringArray stepLabels;
    std::vector<double> lookupValues;
    std::vector<float> lookupPositions;
    int stepCount = 0;
    double stepSize = 0.01;

    static constexpr int knob = 0, steps = 1, toggle = 2;
};

/** The circuit index (0..8) that slot's circuitType parameter names; 0 when it is missing. */
int catalogCircuitOfSlot (TarnelCompressorProcessor& processor, int slot);

/** The traits of the circuit model with that index held by the slot. */
CircuitTraits catalogTraits (TarnelCompressorProcessor& processor, int slot, int circuit);

/** The 31 entries of one slot (0..9), in catalog order. */
std::vector<ControlEntry> buildControlCatalog (TarnelCompressorProcessor& processor, int slot);

/** The knob position 0..1 of the parameter's current value on the entry's control. */
float positionForValue (const ControlEntry& entry, const juce::RangedAudioParameter& parameter);

/** The display text of the parameter's current value on the given circuit. */
juce::String formatParameterValue (const juce::RangedAudioParameter& parameter, int circuit, const CircuitTraits& traits);

/** One entry as a JSON object; with a parameter also its value, position and text. */
juce::var controlEntryToJson (const ControlEntry& entry, const juce::RangedAudioParameter* parameter,
                              int circuit, const CircuitTraits& traits);

/** An integer parameter's (start, max (start, end)), truncated to integers. */
std::pair<int, int> intParameterRange (const juce::AudioParameterInt& parameter);

/** The parameter's plain value: its normalised value clamped to 0..1, converted and snapped. */
double snappedPlainValue (const juce::RangedAudioParameter& parameter);

/** Index of the value nearest to x by the distance of natural logarithms (each at least 1e-6),
    the first of equal distances winning; -1 for an empty list. */
int nearestByLog (const std::vector<double>& values, double x);
} // namespace brovane
