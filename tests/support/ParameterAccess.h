#pragma once

// A real processor's parameters by id, as a host reaches them: plain values in and out, and
// one slot's normalised values in the order of its base ids.
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <stdexcept>
#include <vector>

namespace paramtest
{
// Throws for an id the processor does not have: the test fails there rather than reading
// through a null pointer.
inline juce::RangedAudioParameter& parameter (TarnelCompressorProcessor& p, const juce::String& id)
{
    auto* found = p.parameters.getParameter (id);
    if (found == nullptr)
        throw std::invalid_argument ("no parameter " + id.toStdString());
    return *found;
}

inline void setPlain (TarnelCompressorProcessor& p, const juce::String& id, float plain)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
}

inline float plainOf (TarnelCompressorProcessor& p, const juce::String& id)
{
    auto* value = p.parameters.getRawParameterValue (id);
    if (value == nullptr)
        throw std::invalid_argument ("no parameter " + id.toStdString());
    return value->load();
}

// The normalised values of one slot's parameters.
inline std::vector<float> slotValues (TarnelCompressorProcessor& p, int slot)
{
    std::vector<float> values;
    for (const auto& base : slotParameterBaseIds())
        values.push_back (parameter (p, slotParameterId (base, slot)).getValue());
    return values;
}
} // namespace paramtest
