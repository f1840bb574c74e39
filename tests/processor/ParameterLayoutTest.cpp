// The host parameter layout: order, ids, names, kinds, ranges, defaults and the value mappings.
#include "ParameterTestHost.h"
#include "processor/AttackRange.h"
#include "processor/ParameterIds.h"
#include "processor/slot/CompressorSlot.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
// One slot block in host order, as the host lists it.
const char* const slotBlockOrder[] = {
    "circuitType", "inputGain", "threshold", "ratio", "makeupGain", "knee", "dcThreshold",
    "dcThresholdB", "attack", "release", "autoGain", "autoRelease", "distortion", "mix",
    "outputGain", "scHPF", "scLPF", "scListen", "scOff", "scExternal", "optoMode",
    "allButtonsIn", "timeConstant", "stereoMode", "arSelect", "thresholdB", "timeConstantB",
    "makeupGainB", "ctrlLink", "outComp", "outCompRef", "el8Audio", "slotBypass", "slotRail"
};

// Reads a parameter in its own units. The parameter's convertFrom0to1, unlike the one of its
// NormalisableRange, also snaps to the legal grid, so the result is the value the range allows and
// not the raw point on the curve.
float natural (juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

// Natural value stored after the host moves the parameter to a normalised position.
float naturalAtPosition (juce::RangedAudioParameter& p, float position)
{
    // The argument is a normalised position from 0 to 1, as a host sends it, not a natural value;
    // callers holding a natural value convert it first with convertTo0to1.
    p.setValueNotifyingHost (position);
    return natural (p);
}
} // namespace

// Pins the corner positions of each group. Positions count from 1, and a host that addresses
// parameters by index depends on them, so a control inserted in the middle would shift everything
// after it.
TEST (ParameterLayout, HostPositionsOfFirstLastAndSectionIds)
{
    ParameterTestHost host;
    // ASSERT ends the test here on a wrong count, so the position lookups below run only on a
    // layout of the full length. The count is 2 chain-wide controls, 10 blocks of 34, 5 blends, 10
    // branch lanes and 5 sections of 15.
    ASSERT_EQ (host.getParameters().size(), 432);

    // Slot blocks are 34 long, so the second starts at 3 + 34 = 37 and the tenth ends at 342. From
    // 358 each section takes 15 positions: drive, out, dry, six returns and six sends. Section 2
    // therefore starts at 373 and section 5 at 358 + 4 * 15 = 418.
    const std::pair<int, const char*> table[] = {
        { 1, "chainSize" },
        { 2, "bypass" },
        { 3, "circuitType" },
        { 36, "slotRail" },
        { 37, "circuitType_s2" },
        { 342, "slotRail_s10" },
        { 343, "sectionMix1" },
        { 347, "sectionMix5" },
        { 348, "slotLane" },
        { 357, "slotLane_s10" },
        { 358, "sectionDrive1" },
        { 359, "sectionOut1" },
        { 360, "sectionDry1" },
        { 361, "sectionRet1_1" },
        { 366, "sectionRet1_6" },
        { 367, "sectionSend1_1" },
        { 372, "sectionSend1_6" },
        { 373, "sectionDrive2" },
        { 418, "sectionDrive5" },
        { 432, "sectionSend5_6" },
    };
    for (const auto& [position, id] : table)
        EXPECT_EQ (host.idAt (position), id) << "position " << position;
}

TEST (ParameterLayout, EverySlotBlockFollowsTheHostOrderAndIdsAreUnique)
{
    ParameterTestHost host;
    std::set<juce::String> seen;

    // Slots count from 0 here while host positions count from 1, with the first block at 3. For
    // slot 9 the block runs from 3 + 9 * 34 = 309 to 342.
    for (int slot = 0; slot < 10; ++slot)
        for (int i = 0; i < 34; ++i)
            EXPECT_EQ (host.idAt (3 + slot * 34 + i), slotParameterId (slotBlockOrder[i], slot));

    // slotLane is a per-slot control but sits outside the slot blocks, in a run of its own after
    // the blends. That is why a block holds 34 ids while the list of base ids holds 35.
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (host.idAt (348 + slot), slotParameterId ("slotLane", slot));

    for (auto* p : host.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
        // insert reports false in second when the id is already in the set, so one pass over the
        // parameters finds any duplicate.
        EXPECT_TRUE (seen.insert (id).second) << "duplicate id " << id;
        EXPECT_TRUE (p->isAutomatable()) << id;
        EXPECT_FALSE (p->isMetaParameter()) << id;
        // The value text can carry its unit itself, as in "-6.0 dB", so a label would make a host
        // that appends it show the unit twice.
        EXPECT_TRUE (p->getLabel().isEmpty()) << id;
    }

    // A second layout is equal and independent of the first.
    ParameterTestHost other;
    for (int position = 1; position <= 432; ++position)
        EXPECT_EQ (other.idAt (position), host.idAt (position));
    // Equal ids must not mean shared objects: each host owns its parameters, so moving a control
    // in one instance leaves the other alone.
    EXPECT_NE (&other.param ("threshold"), &host.param ("threshold"));
}

TEST (ParameterLayout, DisplayNames)
{
    ParameterTestHost host;
    // Several display names differ from their ids, and two are easy to confuse: slotRail is shown
    // as "Slot Lane", while slotLane is shown as "Branch Lane". Slot 0 carries no number, and
    // section lanes are shown as letters, so sectionRet3_4 reads "Return 3D".
    const std::pair<const char*, const char*> table[] = {
        { "chainSize", "Chain Size" },
        { "bypass", "Bypass" },
        { "threshold", "Threshold" },
        { "threshold_s2", "Threshold 2" },
        { "threshold_s10", "Threshold 10" },
        { "distortion", "Character" },
        { "scOff_s4", "SC Filters Off 4" },
        { "arSelect", "Attack/Release Select" },
        { "el8Audio_s3", "DST Audio Mode 3" },
        { "outCompRef", "Output Compensation Reference" },
        { "slotRail", "Slot Lane" },
        { "slotLane", "Branch Lane" },
        { "slotLane_s10", "Branch Lane 10" },
        { "sectionMix1", "Blend 1" },
        { "sectionDrive2", "Drive 2" },
        { "sectionOut5", "Out 5" },
        { "sectionDry3", "Dry Return 3" },
        { "sectionRet1_1", "Return 1A" },
        { "sectionRet3_4", "Return 3D" },
        { "sectionSend5_6", "Send 5F" },
    };
    // The limit of 100 characters is longer than every name in the table, so the comparison sees
    // untruncated names.
    for (const auto& [id, name] : table)
        EXPECT_EQ (host.param (id).getName (100), name) << id;
}

TEST (ParameterLayout, KindsRangesAndDefaults)
{
    // Limits, step and default are in natural units, not normalised positions. A skew below 1
    // gives the low end more of the travel: with 0.3, position 0.5 lands at about 0.099 of the
    // span.
    struct Row
    {
        const char* id;
        float minimum, maximum, step, skew, defaultValue;
    };
    const Row floats[] = {
        { "inputGain", -20, 20, 0.1f, 1, 0 },
        { "threshold", -60, 0, 0.1f, 1, -30 },
        { "ratio", 1, 40, 0.1f, 0.28f, 4 },
        { "makeupGain", -20, 50, 0.1f, 1, 0 },
        { "knee", 0, 1, 0.01f, 1, 0.3f },
        { "dcThreshold", 0, 1, 0.001f, 1, 0.861f },
        { "dcThresholdB", 0, 1, 0.001f, 1, 0.861f },
        { "attack", 0, 200, 0, 0.3f, 10 }, // the attack curve, made by its own functions
        { "release", 5, 5000, 1, 0.3f, 100 },
        { "distortion", 0, 1, 0.005f, 1, 0 },
        { "mix", 0, 1, 0.01f, 1, 1 },
        { "outputGain", -50, 50, 0.1f, 1, 0 },
        { "scHPF", 20, 2000, 1, 0.3f, 20 },
        { "scLPF", 500, 20000, 1, 0.3f, 20000 },
        { "thresholdB", -60, 0, 0.1f, 1, -30 },
        { "makeupGainB", -20, 50, 0.1f, 1, 0 },
        { "outCompRef", -20, 50, 0.1f, 1, 0 },
        { "sectionMix3", 0, 1, 0.01f, 1, 0.5f },
        { "sectionDrive1", -24, 24, 0.1f, 1, 0 },
        { "sectionOut4", -24, 24, 0.1f, 1, 0 },
        { "sectionDry2", 0, 2, 0.001f, 1, 0.5f },
        { "sectionRet5_6", 0, 2, 0.001f, 1, 0.5f },
        { "sectionSend1_3", -60, 12, 0.1f, 1, 0 },
    };

    ParameterTestHost host;
    for (const auto& row : floats)
    {
        // The cast is itself the check of the parameter's kind: a choice, switch or integer
        // parameter gives null, and the ASSERT stops before the pointer is used.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&host.param (row.id));
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->range.start, row.minimum) << row.id;
        EXPECT_EQ (p->range.end, row.maximum) << row.id;
        EXPECT_FLOAT_EQ (p->range.interval, row.step) << row.id;
        // For attack this compares only the stored field. Its range maps and snaps through
        // functions of its own, so the curve and grid are checked in AttackMappingAndSnapping.
        EXPECT_FLOAT_EQ (p->range.skew, row.skew) << row.id;
        EXPECT_FALSE (p->range.symmetricSkew) << row.id;
        EXPECT_NEAR (p->get(), row.defaultValue, 1.0e-6f) << row.id;
    }

    struct ChoiceRow
    {
        const char* id;
        juce::StringArray items;
        int defaultIndex;
    };
    // The order and number of items matter as much as the words, because a choice is exposed as
    // index / (count - 1). Of the nine circuits, index 3 sits at 3/8 = 0.375; with a tenth item
    // the same position would no longer mean the same circuit.
    const ChoiceRow choices[] = {
        { "circuitType", { "KV-D1", "KV-160", "KV-4K", "KV-76", "KV-76B", "KV-2A", "KV-670", "KV-DST", "KV-1B" }, 0 },
        { "autoGain", { "Off", "0 dB", "-12 dB" }, 0 },
        { "timeConstant", { "1", "2", "3", "4", "5", "6" }, 0 },
        { "stereoMode", { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" }, 1 },
        { "arSelect", { "Fixed", "Fix./Man.", "Manual" }, 2 },
        { "timeConstantB", { "1", "2", "3", "4", "5", "6" }, 0 },
        { "el8Audio", { "Off", "Dist 2", "Dist 3" }, 0 },
        { "slotRail", { "Serial", "Rail A", "Rail B" }, 0 },
    };
    for (const auto& row : choices)
    {
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (&host.param (row.id));
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->choices, row.items) << row.id;
        EXPECT_EQ (p->getIndex(), row.defaultIndex) << row.id;
    }

    const std::pair<const char*, bool> bools[] = {
        { "bypass", false },
        { "autoRelease", false },
        { "scListen", false },
        { "scOff", false },
        { "scExternal", false },
        { "optoMode", false },
        { "allButtonsIn", false },
        { "ctrlLink", true },
        { "outComp", false },
        { "slotBypass", false },
    };
    for (const auto& [id, on] : bools)
    {
        auto* p = dynamic_cast<juce::AudioParameterBool*> (&host.param (id));
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->get(), on) << id;
    }

    auto* chainSize = dynamic_cast<juce::AudioParameterInt*> (&host.param ("chainSize"));
    auto* lane = dynamic_cast<juce::AudioParameterInt*> (&host.param ("slotLane_s7"));
    ASSERT_NE (chainSize, nullptr);
    ASSERT_NE (lane, nullptr);
    // For an integer parameter the end of this range is itself a legal value, so the chain can
    // hold 10 slots and a lane can be 6, the number of returns and sends in each section.
    EXPECT_EQ (chainSize->getRange(), juce::Range<int> (1, 10));
    EXPECT_EQ (chainSize->get(), 1);
    EXPECT_EQ (lane->getRange(), juce::Range<int> (0, 6));
    EXPECT_EQ (lane->get(), 0);
}

TEST (ParameterLayout, EverySlotAndSectionCarriesTheSameControls)
{
    ParameterTestHost host;
    // Slot 0 is the reference and has the bare ids, so the comparison starts at 1.
    for (int slot = 1; slot < 10; ++slot)
    {
        for (const auto& base : slotParameterBaseIds())
        {
            auto& first = host.param (base);
            auto& other = host.param (slotParameterId (base, slot));
            EXPECT_EQ (other.getDefaultValue(), first.getDefaultValue()) << base << " slot " << slot;
            EXPECT_EQ (other.getNumSteps(), first.getNumSteps()) << base << " slot " << slot;
            // An interior position exposes a range or text format that differs even where the
            // defaults agree. On the -60 to 0 threshold, 0.37 stands for -37.8, and a slot with
            // other limits would give another value.
            EXPECT_EQ (other.getText (0.37f, 0), first.getText (0.37f, 0)) << base << " slot " << slot;
        }
    }

    // A fresh chain: every return and dry lane at 0.5, every blend at 0.5, every send at 0 dB.
    for (int n = 1; n <= 5; ++n)
    {
        EXPECT_FLOAT_EQ (host.param (sectionParameterId ("sectionMix", n)).convertFrom0to1 (host.param (sectionParameterId ("sectionMix", n)).getValue()), 0.5f);
        // The text shows the gain in decibels: 20 * log10 (0.5) = -6.02, printed with one decimal.
        EXPECT_EQ (host.textFor (sectionParameterId ("sectionDry", n), 0.5f), "-6.0 dB");
        for (int lane = 1; lane <= 6; ++lane)
        {
            auto& ret = host.param (sectionLaneParameterId ("sectionRet", n, lane));
            auto& send = host.param (sectionLaneParameterId ("sectionSend", n, lane));
            EXPECT_FLOAT_EQ (ret.convertFrom0to1 (ret.getValue()), 0.5f);
            // The default returns through position 60 / 72 = 0.833. A float comparison with zero
            // leaves practically no tolerance, so the value has to land exactly on the 0 dB grid
            // point, which the parameter's snapping provides.
            EXPECT_FLOAT_EQ (send.convertFrom0to1 (send.getValue()), 0.0f);
        }
    }
}

TEST (ParameterLayout, SkewedRangesAtTheirMidpointsAndDefaults)
{
    ParameterTestHost host;

    // The default positions follow ((value - start) / span) ^ skew. For the ratio that is (3 / 39)
    // ^ 0.28 = 0.488, and for the release (95 / 4995) ^ 0.3 = 0.305.
    EXPECT_NEAR (host.param ("ratio").getValue(), 0.488f, 0.001f);
    EXPECT_NEAR (host.param ("release").getValue(), 0.305f, 0.001f);
    EXPECT_NEAR (host.param ("attack").getValue(), 0.407f, 0.001f);

    // The raw midpoints are 4.28, 500.6 ms and 19.84 ms; the grids snap them.
    EXPECT_NEAR (host.param ("ratio").getNormalisableRange().convertFrom0to1 (0.5f), 1.0f + 39.0f * std::pow (0.5f, 1.0f / 0.28f), 1.0e-4f);
    // The line above asks the range itself and gets the unsnapped 4.281. This one goes through the
    // parameter, whose 0.1 grid counted from 1 gives 4.3.
    EXPECT_NEAR (naturalAtPosition (host.param ("ratio"), 0.5f), 4.3f, 1.0e-4f);
    EXPECT_NEAR (naturalAtPosition (host.param ("release_s2"), 0.5f), 501.0f, 1.0e-3f);
    EXPECT_NEAR (naturalAtPosition (host.param ("attack_s3"), 0.5f), 19.8f, 1.0e-4f);
    // Both filters have a step of 1 and a whole-numbered start, so snapping equals rounding: 216.4
    // becomes 216 here, and 2434.6 becomes 2435 for scLPF.
    EXPECT_NEAR (naturalAtPosition (host.param ("scHPF"), 0.5f), std::round (20.0f + 1980.0f * std::pow (0.5f, 1.0f / 0.3f)), 1.0e-3f);
    EXPECT_NEAR (naturalAtPosition (host.param ("scLPF"), 0.5f), std::round (500.0f + 19500.0f * std::pow (0.5f, 1.0f / 0.3f)), 1.0e-3f);

    // Typed values outside the range are limited to it.
    EXPECT_EQ (host.param ("ratio").getValueForText ("100"), 1.0f);
    // The result is a normalised position, not a ratio: 100 lies above the maximum of 40 and gives
    // 1, while -5 lies below the minimum of 1 and gives 0.
    EXPECT_EQ (host.param ("ratio").getValueForText ("-5"), 0.0f);
}

TEST (ParameterLayout, AttackMappingAndSnapping)
{
    ParameterTestHost host;
    auto& attack = host.param ("attack");
    const auto& range = attack.getNormalisableRange();

    EXPECT_EQ (range.convertFrom0to1 (0.0f), 0.0f);
    EXPECT_EQ (range.convertFrom0to1 (1.0f), 200.0f);
    // Called directly, so that positions outside 0 to 1 reach the function unchanged and its own
    // limiting is tested.
    EXPECT_EQ (attackValueFromPosition (0.0f, 200.0f, -0.5f), 0.0f);
    EXPECT_EQ (attackValueFromPosition (0.0f, 200.0f, 1.5f), 200.0f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 19.84f, 0.01f);
    // The inverse of the curve: 10 / 200 = 0.05, and 0.05 ^ 0.3 = 0.407, the default position of
    // the attack.
    EXPECT_NEAR (range.convertTo0to1 (10.0f), std::pow (0.05f, 0.3f), 1.0e-6f);
    EXPECT_EQ (range.convertTo0to1 (-1.0f), 0.0f);
    EXPECT_EQ (range.convertTo0to1 (300.0f), 1.0f);

    // 1 us steps below 1 ms, 0.1 ms steps from 1 ms, limited to 0..200.
    const std::pair<float, float> snaps[] = {
        { 0.5f, 0.5f },
        { 0.0004f, 0.0f },
        { 0.0006f, 0.001f },
        { 0.1234f, 0.123f },
        { 0.9996f, 1.0f },
        { 1.04f, 1.0f },
        { 1.06f, 1.1f },
        { 19.84f, 19.8f },
        { 150.06f, 150.1f },
        { 199.97f, 200.0f },
        { 250.0f, 200.0f },
        { -3.0f, 0.0f },
    };
    // Each value takes two routes to the same grid, the range's snapping and typed text. The text
    // needs four decimals, since with three 0.0006 would already be rounded before the parameter
    // parsed it. At the seam, 0.9996 still uses the fine grid and rounds up to 1, while 1.04 uses
    // the coarse one and falls to 1.
    for (const auto& [in, out] : snaps)
    {
        EXPECT_NEAR (range.snapToLegalValue (in), out, 1.0e-5f) << in;
        EXPECT_NEAR (host.naturalFromText ("attack", juce::String (in, 4)), out, 1.0e-5f) << in;
    }

    // A position round trip lands back on the grid value.
    for (float ms : { 0.5f, 1.0f, 10.0f, 19.8f, 123.4f, 200.0f })
        EXPECT_NEAR (naturalAtPosition (attack, range.convertTo0to1 (ms)), ms, 1.0e-4f) << ms;
}

TEST (ParameterIdScheme, SlotIdsAndNames)
{
    // Slot indices start at 0 but the suffix is the index plus one, so index 9 gives _s10. Slot 0
    // and negative indices give the bare id, and there is no _s1.
    EXPECT_EQ (slotParameterId ("threshold", 0), "threshold");
    EXPECT_EQ (slotParameterId ("threshold", -1), "threshold");
    EXPECT_EQ (slotParameterId ("threshold", 1), "threshold_s2");
    EXPECT_EQ (slotParameterId ("threshold", 9), "threshold_s10");
    EXPECT_EQ (slotParameterName ("Threshold", 0), "Threshold");
    EXPECT_EQ (slotParameterName ("Threshold", -2), "Threshold");
    EXPECT_EQ (slotParameterName ("Threshold", 9), "Threshold 10");
    EXPECT_EQ (slotParameterBaseId ("dcThresholdB_s10"), "dcThresholdB");
    EXPECT_EQ (slotParameterBaseId ("scOff"), "scOff");
    // Unlike slots, sections and lanes are passed counting from 1 and appear in the id unchanged.
    EXPECT_EQ (sectionLaneParameterId ("sectionRet", 3, 4), "sectionRet3_4");
    EXPECT_EQ (sectionLaneLetter (1), "A");
    EXPECT_EQ (sectionLaneLetter (6), "F");
}

TEST (ParameterIdScheme, BaseIdListCoversEverySlotParameterOnce)
{
    const auto& ids = slotParameterBaseIds();
    ASSERT_EQ (ids.size(), 35);
    // Comparing addresses shows that repeated calls return the same list object.
    EXPECT_EQ (&ids, &slotParameterBaseIds());
    EXPECT_EQ (ids[0], "circuitType");
    // This list has an order of its own: attack is at index 6 here but at 8 in slotBlockOrder, and
    // slotBypass comes last instead of before slotRail. An index into one must not be used in the
    // other.
    EXPECT_EQ (ids[6], "attack");
    EXPECT_EQ (ids[29], "scOff");
    EXPECT_EQ (ids[32], "slotRail");
    EXPECT_EQ (ids[33], "slotLane");
    EXPECT_EQ (ids[34], "slotBypass");

    ParameterTestHost host;
    std::set<juce::String> perSlot;
    for (const auto& base : ids)
    {
        // The slot suffix begins with _s, so a base id containing it could be mistaken for the id
        // of another slot.
        EXPECT_FALSE (base.contains ("_s")) << base;
        EXPECT_TRUE (perSlot.insert (base).second) << base;
        for (int slot = 0; slot < 10; ++slot)
            EXPECT_NE (host.tree.getParameter (slotParameterId (base, slot)), nullptr) << base << " slot " << slot;
    }

    // Everything that is neither chain-wide nor a section control is one of the per-slot ids.
    int slotParameters = 0;
    // The loop above shows that every listed id exists in the layout; this one goes the other way
    // and catches a per-slot parameter missing from the list.
    for (auto* p : host.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
        if (id != "chainSize" && id != "bypass" && ! id.startsWith ("section"))
        {
            EXPECT_EQ (perSlot.count (slotParameterBaseId (id)), 1u) << id;
            ++slotParameters;
        }
    }
    // 35 base ids times 10 slots, which is also 432 less the 2 chain-wide and 80 section
    // parameters.
    EXPECT_EQ (slotParameters, 350);
}

TEST (SlotControlTable, DispatchOrderAndHoldBitsFollowTheTable)
{
    // The smoothed indices and the switch bits number the change and hold masks.
    const std::vector<std::string> smoothed { "inputGain", "threshold", "ratio", "makeupGain", "knee", "attack", "release",
                                              "distortion", "mix", "outputGain", "scHPF", "scLPF", "dcThreshold" };
    // The B-side threshold, makeup gain and DC threshold are listed here although their
    // counterparts are smoothed, so a control's list cannot be told from its name or from being
    // continuous.
    const std::vector<std::string> switches { "circuitType", "autoGain", "autoRelease", "scOff", "scListen", "scExternal",
                                              "optoMode", "allButtonsIn", "timeConstant", "stereoMode", "el8Audio", "arSelect",
                                              "thresholdB", "timeConstantB", "makeupGainB", "ctrlLink", "outCompRef", "outComp",
                                              "dcThresholdB" };
    // The sizes are asserted first because the loops below index the processor's lists by the
    // expected length.
    ASSERT_EQ (TarnelCompressorProcessor::smoothedBaseIds().size(), smoothed.size());
    ASSERT_EQ (TarnelCompressorProcessor::switchBaseIds().size(), switches.size());
    for (size_t k = 0; k < smoothed.size(); ++k)
        EXPECT_EQ (TarnelCompressorProcessor::smoothedBaseIds()[k], smoothed[k]) << "smoothed index " << k;
    for (size_t k = 0; k < switches.size(); ++k)
        EXPECT_EQ (TarnelCompressorProcessor::switchBaseIds()[k], switches[k]) << "switch bit " << k;

    // These constants must follow the smoothed order: makeupGain has index 3, hence 1 << 3 = 8,
    // and outputGain index 9, hence 512. Inserting a control ahead of either moves its index, and
    // the constant has to move with it.
    EXPECT_EQ (CompressorSlot::holdMakeupBit, 1u << 3);
    EXPECT_EQ (CompressorSlot::holdOutputBit, 1u << 9);

    // Every smoothed or switched control is listened to; the lane, bypass and rail are read
    // where they are needed.
    int listened = 0;
    for (const auto& row : SlotControls::rows)
        listened += row.dispatch != SlotDispatch::none ? 1 : 0;
    // The 13 smoothed and 19 switched controls; the other three of the 35 per-slot ids are
    // slotLane, slotBypass and slotRail.
    EXPECT_EQ (listened, 32);
}
