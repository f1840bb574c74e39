// Rails and blends to lanes and returns. A section is a run of consecutive non-serial slots
// inside the chain; a two-rail section keeps its blend as two returns and hands the share of
// an unused rail to the dry path, a section with more lanes shares the level equally.
#include "LegacyMigration.h"

#include "ParameterIds.h"

#include <array>
#include <cmath>

namespace
{
constexpr int slotCount = ParameterCounts::slots;
constexpr int sectionCount = ParameterCounts::sections;
constexpr int laneCount = ParameterCounts::lanes;

// A stored value as a whole number limited to lo..hi; the fallback when it is missing or not a number.
int readRounded (const LegacyRoutingValues& values, const juce::String& id, int fallback, int lo, int hi)
{
    // Limiting comes before rounding, so a huge stored value such as 1e30 becomes hi instead of
    // overflowing the integer conversion. Infinities take the fallback, not the nearer limit.
    const auto v = values.read (id);
    if (! v.has_value() || ! std::isfinite (*v))
        return fallback;
    return (int) std::lround (juce::jlimit ((float) lo, (float) hi, *v));
}

// Section and lane numbers in the ids start at 1, while the returns array starts at 0. Drive, Out
// and the sends are decibel values in the chain routing, so 0 leaves the level unchanged.
void writeSection (LegacyRoutingValues& values, int section, const std::array<double, laneCount>& returns, double dry)
{
    for (int j = 1; j <= laneCount; ++j)
        values.write (sectionLaneParameterId ("sectionRet", section, j), (float) returns[(size_t) (j - 1)]);
    values.write (sectionParameterId ("sectionDry", section), (float) dry);
    values.write (sectionParameterId ("sectionDrive", section), 0.0f);
    values.write (sectionParameterId ("sectionOut", section), 0.0f);
    for (int j = 1; j <= laneCount; ++j)
        values.write (sectionLaneParameterId ("sectionSend", section, j), 0.0f);
}

// Runs the migration on live parameters. Both directions use natural units: the raw value is read
// as it is, and a write is normalised before it is set with host notification. Unknown ids read as
// empty and are skipped on write.
class ProcessorRoutingValues : public LegacyRoutingValues
{
public:
    explicit ProcessorRoutingValues (juce::AudioProcessorValueTreeState& p)
        : parameters (p) {}

    std::optional<float> read (const juce::String& id) const override
    {
        if (auto* raw = parameters.getRawParameterValue (id))
            return raw->load();
        return std::nullopt;
    }

    void write (const juce::String& id, float value) override
    {
        if (auto* p = parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

private:
    juce::AudioProcessorValueTreeState& parameters;
};

// Runs the migration on a stored state tree, in natural units and without an undo manager. Only
// entries already in the tree are changed; a write to a missing id adds nothing.
class TreeRoutingValues : public LegacyRoutingValues
{
public:
    explicit TreeRoutingValues (juce::ValueTree& t)
        : tree (t) {}

    std::optional<float> read (const juce::String& id) const override
    {
        const auto child = tree.getChildWithProperty ("id", id);
        if (! child.isValid() || ! child.hasProperty ("value"))
            return std::nullopt;
        return (float) child.getProperty ("value");
    }

    void write (const juce::String& id, float value) override
    {
        auto child = tree.getChildWithProperty ("id", id);
        if (child.isValid())
            child.setProperty ("value", value, nullptr);
    }

private:
    juce::ValueTree& tree;
};
} // namespace

// Fixes the lane of every slot first, because the sections are then derived from those lanes.
// Rails 0..2 carry over as lanes of the same number; without rails the stored lanes are read and
// left alone.
void migrateLegacyRouting (LegacyRoutingValues& values, bool fromRails)
{
    std::array<int, slotCount> lanes {};
    for (int i = 0; i < slotCount; ++i)
    {
        if (fromRails)
        {
            lanes[(size_t) i] = readRounded (values, slotParameterId ("slotRail", i), 0, 0, 2);
            values.write (slotParameterId ("slotLane", i), (float) lanes[(size_t) i]);
        }
        else
        {
            lanes[(size_t) i] = readRounded (values, slotParameterId ("slotLane", i), 0, 0, laneCount);
        }
    }

    const int chainSize = readRounded (values, "chainSize", 1, 1, slotCount);

    int section = 1;
    // Sections are numbered from 1 in the order they appear. Slots past the chain size form none,
    // and sections that do not occur keep their stored values.
    for (int p = 0; p < chainSize && section <= sectionCount;)
    {
        if (lanes[(size_t) p] == 0)
        {
            ++p;
            continue;
        }

        std::array<bool, laneCount + 1> occurs {};
        for (; p < chainSize && lanes[(size_t) p] != 0; ++p)
            occurs[(size_t) lanes[(size_t) p]] = true;

        int distinct = 0;
        bool outerLanes = false;
        for (int j = 1; j <= laneCount; ++j)
        {
            distinct += occurs[(size_t) j] ? 1 : 0;
            // A lane of 3 or higher rules out the two-rail form, even when only one or two lanes
            // are used.
            outerLanes = outerLanes || (j >= 3 && occurs[(size_t) j]);
        }

        std::array<double, laneCount> returns {};
        double dry = 0.0;

        if (distinct > 2 || outerLanes)
        {
            // Lanes 1, 3 and 4 get a third each and the dry share stays 0. The run holds at least
            // one slot with a lane, so distinct is not zero here.
            for (int j = 1; j <= laneCount; ++j)
                returns[(size_t) (j - 1)] = occurs[(size_t) j] ? 1.0 / distinct : 0.0;
        }
        else
        {
            const auto blend = values.read (sectionParameterId ("sectionMix", section));
            const double d = (blend.has_value() && std::isfinite (*blend)) ? juce::jlimit (0.0, 1.0, (double) *blend) : 0.5;
            const bool usesA = occurs[1];
            const bool usesB = occurs[2];
            returns[0] = usesA ? 1.0 - d : 0.0;
            returns[1] = usesB ? d : 0.0;
            // The two returns and the dry share add up to 1. A blend of 0.3 with both lanes used
            // gives 0.7, 0.3 and dry 0; with lane 1 alone it gives 0.7, 0 and dry 0.3.
            dry = (usesA ? 0.0 : 1.0 - d) + (usesB ? 0.0 : d);
            // These lanes are unused in this section, and the chain's mix skips unused lanes, so
            // the value is not heard until a slot is moved there.
            for (int j = 3; j <= laneCount; ++j)
                returns[(size_t) (j - 1)] = 0.5;
        }

        writeSection (values, section, returns, dry);
        ++section;
    }
}

void migrateLegacyRouting (juce::AudioProcessorValueTreeState& parameters, bool fromRails)
{
    ProcessorRoutingValues values (parameters);
    migrateLegacyRouting (values, fromRails);
}

void migrateLegacyRouting (juce::ValueTree& parameterTree, bool fromRails)
{
    TreeRoutingValues values (parameterTree);
    migrateLegacyRouting (values, fromRails);
}
