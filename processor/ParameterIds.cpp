// The parameter id scheme shared by every subsystem.
#include "ParameterIds.h"

const juce::StringArray& slotParameterBaseIds()
{
    static const juce::StringArray ids = [] {
        juce::StringArray list;
        for (const auto& row : SlotControls::rows)
            list.add (row.baseId);
        return list;
    }();
    return ids;
}

juce::String slotParameterId (const juce::String& baseId, int slotIndex)
{
    if (slotIndex <= 0)
        return baseId;
    return baseId + "_s" + juce::String (slotIndex + 1);
}

juce::String slotParameterName (const juce::String& baseName, int slotIndex)
{
    if (slotIndex <= 0)
        return baseName;
    return baseName + " " + juce::String (slotIndex + 1);
}

juce::String slotParameterBaseId (const juce::String& parameterId)
{
    // No base id contains "_s", so the first occurrence marks the slot suffix.
    const auto suffix = parameterId.indexOf ("_s");
    return suffix < 0 ? parameterId : parameterId.substring (0, suffix);
}

juce::String sectionParameterId (const juce::String& prefix, int section)
{
    return prefix + juce::String (section);
}

juce::String sectionLaneParameterId (const juce::String& prefix, int section, int lane)
{
    return prefix + juce::String (section) + "_" + juce::String (lane);
}

juce::String sectionLaneLetter (int lane)
{
    return juce::String::charToString (static_cast<juce::juce_wchar> (64 + lane));
}
