// Rails and blends to lanes and returns, on a processor's parameters and on a detached tree.
#include "StateTestSupport.h"

#include "processor/LegacyMigration.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// Index 0 to 5 of returns stands for lanes 1 to 6, while the parameter ids count both sections and
// lanes from 1.
struct SectionValues
{
    std::array<float, 6> returns;
    float dry;
};

SectionValues sectionOf (TarnelCompressorProcessor& p, int n)
{
    SectionValues v {};
    for (int j = 1; j <= 6; ++j)
        v.returns[(size_t) (j - 1)] = get (p, sectionLaneParameterId ("sectionRet", n, j));
    v.dry = get (p, sectionParameterId ("sectionDry", n));
    return v;
}

// The tolerance leaves room for a third written as 0.333, which is about 0.00033 off. Drive,
// output and sends must be exactly 0; after disturbSections they stood at 5, -5 and 3, so a zero
// there proves that the migration wrote it.
void expectSection (TarnelCompressorProcessor& p, int n, std::array<float, 6> returns, float dry)
{
    const auto v = sectionOf (p, n);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR (v.returns[(size_t) j], returns[(size_t) j], 0.0006f) << "section " << n << " return " << j + 1;
    EXPECT_NEAR (v.dry, dry, 0.0006f) << "section " << n << " dry";
    EXPECT_EQ (get (p, sectionParameterId ("sectionDrive", n)), 0.0f);
    EXPECT_EQ (get (p, sectionParameterId ("sectionOut", n)), 0.0f);
    for (int j = 1; j <= 6; ++j)
        EXPECT_EQ (get (p, sectionLaneParameterId ("sectionSend", n, j)), 0.0f);
}

// Puts every section parameter away from what the migration writes, to see what it touched.
void disturbSections (TarnelCompressorProcessor& p)
{
    for (int n = 1; n <= 5; ++n)
    {
        set (p, sectionParameterId ("sectionDrive", n), 5.0f);
        set (p, sectionParameterId ("sectionOut", n), -5.0f);
        set (p, sectionParameterId ("sectionDry", n), 1.9f);
        for (int j = 1; j <= 6; ++j)
        {
            set (p, sectionLaneParameterId ("sectionRet", n, j), 1.9f);
            set (p, sectionLaneParameterId ("sectionSend", n, j), 3.0f);
        }
    }
}

// The values go to the slots from the first one on, and slots beyond the list keep what they had.
// The list may be longer than chainSize, which is how a test fills slots past the end of the
// chain.
void setRails (TarnelCompressorProcessor& p, int chainSize, std::initializer_list<int> rails)
{
    set (p, "chainSize", (float) chainSize);
    int i = 0;
    for (int r : rails)
        set (p, slotParameterId ("slotRail", i++), (float) r);
}

// The counterpart of setRails for migrations called with false, which start from the lanes already
// stored and do not derive them from the rails.
void setLanes (TarnelCompressorProcessor& p, int chainSize, std::initializer_list<int> lanes)
{
    set (p, "chainSize", (float) chainSize);
    int i = 0;
    for (int l : lanes)
        set (p, slotParameterId ("slotLane", i++), (float) l);
}
} // namespace

// With true as the second argument the lanes are rewritten from the rails. No rail is set here, so
// the ten lanes must go back to 0, and with no slot on a lane there is no run to turn into a
// section.
TEST (LegacyMigration, AllSerialRailsClearLanesAndTouchNoSection)
{
    TarnelCompressorProcessor p;
    setLanes (p, 10, { 1, 2, 3, 4, 5, 6, 1, 2, 3, 4 });
    disturbSections (p);
    const auto before = sectionOf (p, 1);

    migrateLegacyRouting (p.parameters, true);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (get (p, slotParameterId ("slotLane", i)), 0.0f);
    EXPECT_EQ (sectionOf (p, 1).dry, before.dry);
    EXPECT_EQ (get (p, "sectionDrive1"), 5.0f);
    EXPECT_EQ (get (p, "sectionSend5_6"), 3.0f);
}

// The blend gives lane 1 its remainder and lane 2 its own value. The share of a rail without slots
// moves to the dry level, so the total stays 1: at 0.3 with only A in use, return 1 gets 0.7,
// return 2 gets 0 and dry gets 0.3. Returns 3 to 6 are set to 0.5.
TEST (LegacyMigration, TwoRailSectionsKeepTheBlend)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> rails;
        float blend;
        std::array<float, 6> returns;
        float dry;
    };
    const Case cases[] = {
        { "A, A, B", { 0, 1, 1, 2 }, 0.3f, { 0.7f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.0f },
        { "A only", { 0, 1, 1, 1 }, 0.3f, { 0.7f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.3f },
        { "B only", { 0, 2, 2, 0 }, 0.3f, { 0.0f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.7f },
        { "full blend to B", { 2, 1, 0, 0 }, 1.0f, { 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TarnelCompressorProcessor p;
        setRails (p, 4, c.rails);
        set (p, "sectionMix1", c.blend);
        // The blend may be set before disturbSections, which leaves the sectionMix parameters
        // alone.
        disturbSections (p);

        migrateLegacyRouting (p.parameters, true);

        // A rail number carries over unchanged as the lane number: 0 stays serial, 1 is lane 1 and
        // 2 is lane 2.
        int i = 0;
        for (int r : c.rails)
            EXPECT_EQ (get (p, slotParameterId ("slotLane", i++)), (float) r);
        expectSection (p, 1, c.returns, c.dry);
        EXPECT_EQ (get (p, "sectionDrive2"), 5.0f); // no second section
    }
}

// Once a lane above 2 is in use, each occupied lane gets one divided by the number of occupied
// lanes, unused lanes get 0 and dry gets 0. Lanes 1, 2 and 3 thus return a third each, whatever
// the blend says.
TEST (LegacyMigration, ManyLaneRunsShareTheLevelEqually)
{
    TarnelCompressorProcessor p;
    setLanes (p, 5, { 0, 1, 2, 3, 0 });
    set (p, "sectionMix1", 0.9f); // ignored for many lanes
    disturbSections (p);
    migrateLegacyRouting (p.parameters, false);
    expectSection (p, 1, { 0.333f, 0.333f, 0.333f, 0.0f, 0.0f, 0.0f }, 0.0f);

    // One lane beyond B is enough to be a many-lane run.
    TarnelCompressorProcessor q;
    // Lanes are counted, not slots: two slots on lane 5 make one occupied lane, so its return is 1
    // and not a half.
    setLanes (q, 3, { 5, 5, 0 });
    migrateLegacyRouting (q.parameters, false);
    expectSection (q, 1, { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f }, 0.0f);
}

// The rails split into three runs, { 1, 2 }, { 1 } and { 2, 2 }, and the nth run takes the nth
// blend. The second has only A at 0.2, giving 0.8 with 0.2 dry; the third has only B at 0.6,
// giving 0.6 with 0.4 dry.
TEST (LegacyMigration, RunsSeparatedBySerialSlotsBecomeSectionsInOrder)
{
    TarnelCompressorProcessor p;
    setRails (p, 8, { 1, 2, 0, 1, 0, 2, 2, 0 });
    set (p, "sectionMix1", 0.4f);
    set (p, "sectionMix2", 0.2f);
    set (p, "sectionMix3", 0.6f);
    disturbSections (p);

    migrateLegacyRouting (p.parameters, true);

    expectSection (p, 1, { 0.6f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.0f);
    expectSection (p, 2, { 0.8f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.2f);
    expectSection (p, 3, { 0.0f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.4f);
    // There is no fourth run, so section 4 keeps the value disturbSections gave it.
    EXPECT_FLOAT_EQ (get (p, "sectionDry4"), 1.9f);
}

// The two slots inside the chain are serial. Slots 3 to 5 still get their lanes translated, but a
// run out there must not claim section 1, which keeps its disturbed values.
TEST (LegacyMigration, SlotsPastTheChainGetLanesButFormNoSection)
{
    TarnelCompressorProcessor p;
    setRails (p, 2, { 0, 0, 1, 2, 1 });
    disturbSections (p);

    migrateLegacyRouting (p.parameters, true);

    EXPECT_EQ (get (p, "slotLane_s3"), 1.0f);
    EXPECT_EQ (get (p, "slotLane_s4"), 2.0f);
    EXPECT_EQ (get (p, "slotLane_s5"), 1.0f);
    EXPECT_FLOAT_EQ (get (p, "sectionDry1"), 1.9f);
    EXPECT_EQ (get (p, "sectionDrive1"), 5.0f);
}

// Runs need a serial slot between them, so ten slots hold at most five, one for each section. No
// blend is set, and the expected halves rest on its default.
TEST (LegacyMigration, FiveAlternatingRunsFillEverySection)
{
    TarnelCompressorProcessor p;
    setLanes (p, 10, { 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 });
    disturbSections (p);
    migrateLegacyRouting (p.parameters, false);
    for (int n = 1; n <= 5; ++n)
        expectSection (p, n, { 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.5f);
}

TEST (LegacyMigration, DetachedTreeWithMissingChildren)
{
    // A preset-like tree: rails for three slots, a blend, a few section children, no chainSize.
    juce::ValueTree tree ("Parameters");
    const auto add = [&tree] (const juce::String& id, float v) {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", v, nullptr);
        tree.appendChild (child, nullptr);
    };
    add ("slotRail", 1);
    add ("slotRail_s2", 2);
    add ("slotLane", 0);
    add ("slotLane_s2", 0);
    add ("sectionMix1", 0.25f);
    add ("sectionRet1_1", 2);
    add ("sectionRet1_2", 2);
    add ("sectionDry1", 2);
    add ("sectionSend1_3", 6);

    migrateLegacyRouting (tree, true);

    // A missing child would also read as 0 here, because an invalid tree returns an empty value.
    // Absence therefore needs the separate isValid check below.
    const auto value = [&tree] (const char* id) { return (float) tree.getChildWithProperty ("id", id).getProperty ("value"); };
    EXPECT_EQ (value ("slotLane"), 1.0f);
    EXPECT_EQ (value ("slotLane_s2"), 2.0f);
    // chainSize missing counts as 1: slot 1 alone on rail A.
    EXPECT_FLOAT_EQ (value ("sectionRet1_1"), 0.75f);
    // Slot 2 sits on rail B but lies outside the chain of one, so lane 2 counts as empty and its
    // 0.25 goes to the dry level.
    EXPECT_FLOAT_EQ (value ("sectionRet1_2"), 0.0f);
    EXPECT_FLOAT_EQ (value ("sectionDry1"), 0.25f);
    EXPECT_FLOAT_EQ (value ("sectionSend1_3"), 0.0f);
    EXPECT_FALSE (tree.getChildWithProperty ("id", "sectionRet1_4").isValid()); // missing ones stay missing
    // Nine children were added and nine remain: the migration creates none, and it does not remove
    // the old rail and blend entries either.
    EXPECT_EQ (tree.getNumChildren(), 9);
}
