/*
 * Looks slot parameters up in the value tree, reads them as plain or normalised values and writes
 * them as automation gestures. The overloads that take a tree resolve the parameter and pass it on
 * to those that take a pointer, where a null is turned away. A plain write becomes a normalised
 * one, so both kinds end in the same begin, set, end sequence.
 */
#include "editor/ParameterWrites.h"

#include "processor/ParameterIds.h"

#include <cmath>

namespace brovane::wiring
{
juce::RangedAudioParameter* slotParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot)
{
    // A slot outside 0..9 lands on the nearest one: 12 addresses slot 9.
    return tree.getParameter (slotParameterId (baseId, juce::jlimit (0, 9, slot)));
}

double plainValueOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const float normalised = parameter.getValue();
    // A NaN would slip through the limit, as its comparisons are false; a non-finite value is
    // converted as 0 instead.
    const double clamped = std::isfinite (normalised) ? juce::jlimit (0.0, 1.0, (double) normalised) : 0.0;
    return range.snapToLegalValue (range.convertFrom0to1 ((float) clamped));
}

std::optional<double> plainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot)
{
    if (auto* p = slotParameter (tree, baseId, slot))
        return plainValueOf (*p);
    return std::nullopt;
}

std::optional<float> normalisedValue (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot)
{
    if (auto* p = slotParameter (tree, baseId, slot))
        return p->getValue();
    return std::nullopt;
}

bool gestureWrite (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr)
        return false;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    parameter->endChangeGesture();
    return true;
}

bool gestureWritePlain (juce::RangedAudioParameter* parameter, double plain)
{
    if (parameter == nullptr)
        return false;
    const auto& range = parameter->getNormalisableRange();
    // In a range of 0..10 with steps of 1, 12.3 is held to 10 and goes out as 1.0.
    const auto legal = range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, plain));
    return gestureWrite (parameter, range.convertTo0to1 (legal));
}

bool gestureWrite (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot, float normalised)
{
    return gestureWrite (slotParameter (tree, baseId, slot), normalised);
}

bool gestureWritePlain (juce::AudioProcessorValueTreeState& tree, const juce::String& baseId, int slot, double plain)
{
    return gestureWritePlain (slotParameter (tree, baseId, slot), plain);
}
} // namespace brovane::wiring
