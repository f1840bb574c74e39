// The parameter id scheme on JUCE strings; the ids themselves are formed by the scheme library.
#include "ParameterIds.h"

namespace
{
juce::String fromScheme (const std::string& text)
{
    // The length is passed with the bytes, so the conversion does not rely on a terminating zero.
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

const juce::StringArray& slotParameterBaseIds()
{
    static const juce::StringArray ids (ParameterIdScheme::slotBaseIds.data(), (int) ParameterIdScheme::slotBaseIds.size());
    return ids;
}

juce::String slotParameterId (const juce::String& baseId, int slotIndex)
{
    return fromScheme (ParameterIdScheme::slotId (baseId.toStdString(), slotIndex));
}

juce::String slotParameterName (const juce::String& baseName, int slotIndex)
{
    return fromScheme (ParameterIdScheme::slotName (baseName.toStdString(), slotIndex));
}

juce::String slotParameterBaseId (const juce::String& parameterId)
{
    // This named copy keeps the id's characters alive until the base id has been copied into a
    // string of its own.
    const auto id = parameterId.toStdString();
    return fromScheme (std::string (ParameterIdScheme::baseIdOf (id)));
}

juce::String sectionParameterId (const juce::String& prefix, int section)
{
    return fromScheme (ParameterIdScheme::sectionId (prefix.toStdString(), section));
}

juce::String sectionLaneParameterId (const juce::String& prefix, int section, int lane)
{
    return fromScheme (ParameterIdScheme::sectionLaneId (prefix.toStdString(), section, lane));
}

juce::String sectionLaneLetter (int lane)
{
    // Lanes count from 1: 64 + 1 is 65, the code of "A", and 64 + 6 is 70, "F". A zero-based lane
    // would come out one letter too low, with "@" for the first.
    return juce::String::charToString (static_cast<juce::juce_wchar> (64 + lane));
}
