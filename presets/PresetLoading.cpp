// Turning a preset into parameter values: the reset before every load, the factory single and
// chain appliers and the user file loader, all inside one undo step of the processor.
#include "PresetStore.h"

#include "PresetFileIO.h"
#include "processor/LegacyMigration.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cmath>

namespace
{
// The "params" object of a user file, or a void var when the file is gone, does not parse or
// holds no such object.
juce::var readUserParams (const juce::File& file)
{
    const auto root = presets::readJsonFile (file);
    if (root.getDynamicObject() == nullptr)
        return {};
    const auto params = root.getProperty ("params", {});
    // A "params" that is a number, a string or an array is refused here, so loadPreset needs no
    // check beyond isVoid. An empty object passes: the load then amounts to the reset plus the
    // routing migration.
    if (params.getDynamicObject() == nullptr)
        return {};
    return params;
}

// Expects a value already in 0..1; callers convert or clamp first. The begin and end calls must
// stay paired around the change, since hosts use them to delimit one edit when recording
// automation.
void setNormalisedInGesture (juce::RangedAudioParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

// Position is the key: settings[k] goes to the k-th name here, so the order must match the columns
// of the factory tables.
const char* const factorySettingIds[] = { "threshold", "ratio", "attack", "release", "knee", "mix", "distortion", "makeupGain", "scHPF", "scLPF" };
const char* const factorySwitchIds[] = { "autoRelease", "timeConstant", "stereoMode", "optoMode", "allButtonsIn", "el8Audio", "scExternal" };

// Sets the ten settings and the switches of one slot, leaving NaN and negative markers alone.
template <size_t NumSwitches>
void applySlotSettings (PresetStore& store, int slot, const std::array<float, presets::numFactorySettings>& settings,
                        const std::array<int, NumSwitches>& switches)
{
    // A skipped setting keeps the default it got from resetChainToDefaults, which both factory
    // appliers call first. The test is needed because a NaN would pass through jlimit in
    // setParameterValue unchanged.
    for (size_t k = 0; k < settings.size(); ++k)
        if (! std::isnan (settings[k]))
            store.setParameterValue (slotParameterId (factorySettingIds[k], slot), settings[k]);

    // The time constant is stored one higher than its parameter value: a stored 3 sets 2. A stored
    // 0 gives -1, which setParameterValue then limits to the parameter's range.
    for (size_t k = 0; k < NumSwitches; ++k)
        if (switches[k] >= 0)
            store.setParameterValue (slotParameterId (factorySwitchIds[k], slot),
                                     (float) (k == presets::swTimeConstant ? switches[k] - 1 : switches[k]));
}
} // namespace

// Shared by buildUserPresetObject and resetChainToDefaults. An id left out would be neither saved
// nor reset, so its value would carry over from the preset before. Both callers handle slotRail,
// slotLane and slotBypass separately.
const juce::StringArray& PresetStore::presetSlotIds()
{
    static const juce::StringArray ids { "circuitType", "threshold", "ratio", "attack", "release", "knee", "mix", "distortion",
                                         "makeupGain", "scHPF", "scLPF", "autoRelease", "timeConstant", "stereoMode", "optoMode",
                                         "allButtonsIn", "el8Audio", "arSelect", "thresholdB", "timeConstantB", "makeupGainB",
                                         "ctrlLink", "outComp", "outCompRef", "scOff", "autoGain", "inputGain", "outputGain",
                                         "scListen", "scExternal" };
    return ids;
}

const juce::StringArray& PresetStore::chainParameterIds()
{
    // Built once, on the first call. Sections and lanes count from 1 here, while slots count from
    // 0.
    static const juce::StringArray ids = [] {
        juce::StringArray list { "chainSize" };
        for (int n = 1; n <= ParameterCounts::sections; ++n)
        {
            for (const char* prefix : { "sectionMix", "sectionDrive", "sectionOut", "sectionDry" })
                list.add (sectionParameterId (prefix, n));
            for (int lane = 1; lane <= ParameterCounts::lanes; ++lane)
            {
                list.add (sectionLaneParameterId ("sectionRet", n, lane));
                list.add (sectionLaneParameterId ("sectionSend", n, lane));
            }
        }
        return list;
    }();
    return ids;
}

juce::RangedAudioParameter* PresetStore::findParameter (const juce::String& id) const
{
    return parameters.getParameter (id);
}

// Takes a value in the parameter's own units, not 0..1. On a linear range of 0 to 10, a 12 is
// limited to 10 and sent as 1.0. An unknown id is ignored.
void PresetStore::setParameterValue (const juce::String& parameterId, float plainValue)
{
    auto* p = findParameter (parameterId);
    if (p == nullptr)
        return;
    const auto& range = p->getNormalisableRange();
    const float clamped = juce::jlimit (range.start, range.end, plainValue);
    setNormalisedInGesture (*p, p->convertTo0to1 (clamped));
}

void PresetStore::resetParameter (const juce::String& id)
{
    if (auto* p = findParameter (id))
        setNormalisedInGesture (*p, p->getDefaultValue());
}

// Gives each load the same starting point, since factory rows and user files may leave parameters
// out. "bypass" is in neither id list, so the reset does not name it.
void PresetStore::resetChainToDefaults()
{
    for (int slot = 0; slot < ParameterCounts::slots; ++slot)
    {
        for (const auto& id : presetSlotIds())
            resetParameter (slotParameterId (id, slot));
        resetParameter (slotParameterId ("slotRail", slot));
        resetParameter (slotParameterId ("slotLane", slot));
        resetParameter (slotParameterId ("slotBypass", slot));
    }
    for (const auto& id : chainParameterIds())
        resetParameter (id);
}

bool PresetStore::loadPreset (int index)
{
    if (index < 0 || index >= entries.size())
        return false;
    const auto entry = entries[index];

    // A user file is read before anything changes: a file that has gone or does not parse
    // leaves the chain, the undo history and the current entry as they were.
    juce::var userParams;
    if (entry.isUser)
    {
        userParams = readUserParams (entry.file);
        if (userParams.isVoid())
        {
            lastError = "Preset not loaded: " + entry.file.getFullPathName() + " could not be read.";
            return false;
        }
    }

    // With a processor of another type the cast gives null and the preset is still applied, just
    // without the bulk bracket.
    auto* processor = dynamic_cast<TarnelCompressorProcessor*> (&parameters.processor);
    if (processor != nullptr)
        processor->beginBulkApply();

    // Keep this part free of early returns, or beginBulkApply would be left without its
    // endBulkApply. For factory entries a negative chainIndex selects the single at factoryIndex.
    if (entry.isUser)
    {
        resetChainToDefaults();
        applyUserParams (userParams);
    }
    else if (entry.chainIndex < 0)
        applyFactorySingle (presets::factorySingles()[(size_t) entry.factoryIndex]);
    else
        applyFactoryChain (presets::factoryChains()[(size_t) entry.chainIndex]);

    if (processor != nullptr)
        processor->endBulkApply();

    // Set before onChange, so a listener that reads the current entry sees the new one.
    current = index;
    if (onChange)
        onChange();
    return true;
}

void PresetStore::applyFactorySingle (const presets::FactoryPreset& row)
{
    resetChainToDefaults();
    setParameterValue ("circuitType", (float) row.circuit);
    applySlotSettings (*this, 0, row.settings, row.switches);
}

void PresetStore::applyFactoryChain (const presets::FactoryChainPreset& row)
{
    resetChainToDefaults();
    setParameterValue ("chainSize", (float) row.chainSize);
    // Bounds the loop by the stored slots: a chainSize above slots.size() stops at the last one,
    // and a negative one applies none.
    for (int i = 0; i < juce::jlimit (0, (int) row.slots.size(), row.chainSize); ++i)
    {
        const auto& slot = row.slots[(size_t) i];
        setParameterValue (slotParameterId ("circuitType", i), (float) slot.circuit);
        // The rail stops at 2 while slotLane keeps the full number: lane 3 gives rail 2 and lane
        // 3.
        setParameterValue (slotParameterId ("slotRail", i), (float) juce::jmin (slot.lane, 2));
        setParameterValue (slotParameterId ("slotLane", i), (float) slot.lane);
        applySlotSettings (*this, i, slot.settings, slot.switches);
    }
    // Blends count from 0 and sections from 1, so blends[0] sets the mix of section 1. A NaN keeps
    // the default.
    for (int n = 0; n < (int) row.blends.size(); ++n)
        if (! std::isnan (row.blends[(size_t) n]))
            setParameterValue (sectionParameterId ("sectionMix", n + 1), row.blends[(size_t) n]);

    migrateLegacyRouting (parameters, false);
}

// Values are normalised, as buildUserPresetObject writes them with getValue, so they bypass
// setParameterValue, which would convert them a second time.
void PresetStore::applyUserParams (const juce::var& params)
{
    bool anyLane = false;
    if (auto* object = params.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
        {
            const auto id = member.name.toString();
            // The host bypass is not a preset parameter; values must be finite numbers.
            if (id == "bypass")
                continue;
            auto* p = findParameter (id);
            const auto& value = member.value;
            // Skips ids this build does not have, and values stored as text or booleans; the
            // remaining members still load.
            if (p == nullptr || ! (value.isDouble() || value.isInt() || value.isInt64()))
                continue;
            const double number = (double) value;
            if (! std::isfinite (number))
                continue;

            // Out-of-range numbers are limited rather than refused: 1.2 becomes 1.0.
            setNormalisedInGesture (*p, (float) juce::jlimit (0.0, 1.0, number));
            anyLane = anyLane || id.startsWith ("slotLane");
        }
    }

    // Runs after the loop because a slotLane member may come anywhere in the file. One that was
    // skipped above does not count, so a file whose lanes are all text is migrated too.
    if (! anyLane)
        migrateLegacyRouting (parameters, true);
}
