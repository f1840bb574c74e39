#include "GuardedFloatParameter.h"

#include <cmath>

float GuardedFloatParameter::getValueForText (const juce::String& text) const
{
    const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (*this);
    const auto natural = text.getFloatValue();

    if (! std::isnan (natural))
    {
        // Limited to the range first (which takes an infinity to the matching end): the range
        // itself only accepts values inside it.
        const auto position = convertTo0to1 (getNormalisableRange().getRange().clipValue (natural));
        if (std::isfinite (position))
            return position;
    }

    const auto current = asParameter.getValue();
    return std::isfinite (current) ? current : asParameter.getDefaultValue();
}
