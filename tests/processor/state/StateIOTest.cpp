// Saving and loading the host state in process: the block layout, a full round trip, and what
// a load fills in, converts or leaves alone.
#include "StateTestSupport.h"

#include "bridge/ControllerBridge.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// Gives every parameter a value of its own (scListen on, so the load has something to turn off).
void scrambleEveryParameter (TarnelCompressorProcessor& p, int seed)
{
    // The seed makes the values repeatable; RoundTripRestoresEverything uses a different one for
    // each setting of the legacy flag.
    juce::Random random (seed);
    for (auto* q : p.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (q);
        // ASSERT_NE leaves only this helper, not the calling test, and it needs a function that
        // returns void.
        ASSERT_NE (r, nullptr);
        const float v = r->paramID.startsWith ("scListen") ? 1.0f : random.nextFloat();
        // Converting to natural units and back puts the random value on one the parameter can
        // really hold. A state stores natural units, so without this a stepped parameter would
        // come back changed and the exact comparison would fail.
        r->setValueNotifyingHost (r->convertTo0to1 (r->convertFrom0to1 (v)));
    }
}

// Builds what a load should give: the source's values with each scListen parameter at 0, because a
// load turns listening off whatever was stored. The vector has to be in the order of
// getParameters, as normalisedValues returns it. It is passed by value, so the caller's copy stays
// as it was.
std::vector<float> withScListenOff (const TarnelCompressorProcessor& p, std::vector<float> values)
{
    const auto& all = p.getParameters();
    for (int i = 0; i < all.size(); ++i)
        if (dynamic_cast<juce::RangedAudioParameter*> (all[i])->paramID.startsWith ("scListen"))
            values[(size_t) i] = 0.0f;
    return values;
}
} // namespace

TEST (StateIO, RoundTripRestoresEverything)
{
    // Both settings of the flag are tried, since one of them could come back right merely by being
    // what a new processor starts with.
    for (const bool legacy : { false, true })
    {
        TarnelCompressorProcessor source;
        scrambleEveryParameter (source, legacy ? 7 : 11);
        source.setFetLegacyLevel (legacy);
        source.editorScale = 1.25f;
        source.mixerScale = 0.8f;
        ASSERT_NE (source.getBridge(), nullptr);
        source.getBridge()->setInstanceId ("inst-4711");
        // The label has characters outside ASCII, so the trip also covers the UTF-8 encoding of
        // the text.
        source.getBridge()->setLabel (juce::String (juce::CharPointer_UTF8 ("Vox \xc3\xa9t\xc3\xa9")));

        const auto block = saveState (source);

        TarnelCompressorProcessor target;
        // Starts the target on the opposite setting, so the later match can only come from the
        // block.
        target.setFetLegacyLevel (! legacy);
        loadState (target, block);

        EXPECT_EQ (normalisedValues (target), withScListenOff (source, normalisedValues (source)));
        EXPECT_EQ (target.isFetLegacyLevel(), legacy);
        EXPECT_FLOAT_EQ (target.editorScale.load(), 1.25f);
        EXPECT_FLOAT_EQ (target.mixerScale.load(), 0.8f);
        EXPECT_EQ (target.getBridge()->getInstanceId(), "inst-4711");
        EXPECT_EQ (target.getBridge()->getLabel(), source.getBridge()->getLabel());
        // A load is applied as a bulk change: it leaves a refresh request behind and brings the
        // counter back to 0.
        EXPECT_TRUE (target.isFullRefreshPending());
        EXPECT_EQ (target.getApplyCounter(), 0);

        // The loaded state saves and loads again unchanged.
        TarnelCompressorProcessor again;
        // No scListen correction is needed in this second trip, because the first load already
        // turned those parameters off.
        loadState (again, saveState (target));
        EXPECT_EQ (normalisedValues (again), normalisedValues (target));
    }
}

TEST (StateIO, BlockLayout)
{
    TarnelCompressorProcessor p;
    const auto block = saveState (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // 9 is the fixed overhead: 4 magic bytes, 4 length bytes and the closing zero. It also
    // protects the reads below from a block that is too short.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The end pointer stops before the closing zero, so the string holds exactly the bytes that
    // the length field counts.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), juce::CharPointer_UTF8 ((const char*) bytes + block.getSize() - 1));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters"));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 2);
    EXPECT_TRUE (xml->hasAttribute ("fetLegacyLevel"));
    EXPECT_FALSE (xml->getBoolAttribute ("fetLegacyLevel"));
    EXPECT_TRUE (xml->hasAttribute ("bridgeInstance"));
    EXPECT_TRUE (xml->hasAttribute ("bridgeLabel"));
    EXPECT_FALSE (xml->hasAttribute ("editorScale")); // 0: none stored
    EXPECT_FALSE (xml->hasAttribute ("mixerScale"));

    // One PARAM per parameter (in the tree's own order), with natural-unit values.
    const auto& all = p.getParameters();
    // Adding or removing a parameter changes this number, which several tests in this folder
    // repeat, so they have to be updated together.
    ASSERT_EQ (all.size(), 432);
    ASSERT_EQ (xml->getNumChildElements(), all.size());
    for (auto* q : all)
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (q);
        // Looked up by id because the children need not follow the order of getParameters.
        auto* child = paramChild (*xml, r->paramID);
        ASSERT_NE (child, nullptr) << r->paramID;
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), r->convertFrom0to1 (r->getDefaultValue())) << r->paramID;
    }
    EXPECT_DOUBLE_EQ (paramChild (*xml, "threshold")->getDoubleAttribute ("value"), -30.0);
}

// The limit itself does not count as a scale: 0.05 is left out of the block and 0.0501 is written.
// The load then shows the two outcomes, 0 for a missing attribute and 0.5 for a stored one that is
// too small.
TEST (StateIO, ScalesAreStoredOnlyAboveTheSmallestScale)
{
    TarnelCompressorProcessor p;
    p.editorScale = 0.05f;
    p.mixerScale = 0.0501f;
    const auto block = saveState (p);
    auto xml = xmlOf (block);
    EXPECT_FALSE (xml->hasAttribute ("editorScale"));
    EXPECT_TRUE (xml->hasAttribute ("mixerScale"));

    TarnelCompressorProcessor q;
    // Both scales start away from the expected results. The 0 that editorScale ends with shows
    // that a missing attribute clears the old scale and does not keep it.
    q.editorScale = 1.5f;
    q.mixerScale = 2.0f;
    loadState (q, block);
    EXPECT_EQ (q.editorScale.load(), 0.0f);
    EXPECT_FLOAT_EQ (q.mixerScale.load(), 0.5f); // stored, so limited to the smallest window scale

    // A loaded scale that the editor later clears is not written again from the old tree.
    q.mixerScale = 0.0f;
    EXPECT_FALSE (xmlOf (saveState (q))->hasAttribute ("mixerScale"));
}

// Stored scales are limited on load to what the editor and the mixer window apply (0.5 .. 2);
// values that cannot be a scale count as none stored. The next save writes what was loaded.
TEST (StateIO, StoredScalesAreLimitedToTheWindowRanges)
{
    struct Case
    {
        const char* stored;
        float loaded;
    };
    // Two limits work one after the other. Text that is not finite, or not above 0.05, counts as
    // no scale and gives 0; anything else is moved into 0.5 .. 2. So "0.3" becomes 0.5 while
    // "0.05" becomes 0, and "1e30" becomes 2 while "1e999", which overflows, becomes 0.
    const Case cases[] = {
        { "1e30", 2.0f },
        { "3", 2.0f },
        { "1.25", 1.25f },
        { "0.3", 0.5f },
        { "0.05", 0.0f },
        { "-7", 0.0f },
        { "nan", 0.0f },
        { "inf", 0.0f },
        { "1e999", 0.0f },
        { "big", 0.0f },
    };

    TarnelCompressorProcessor source;
    const auto xml = xmlOf (saveState (source));
    for (const auto& c : cases)
    {
        // The same document serves all rows, as setting an attribute again replaces its previous
        // text.
        xml->setAttribute ("editorScale", c.stored);
        xml->setAttribute ("mixerScale", c.stored);
        TarnelCompressorProcessor target;
        // A scale already in use, so the rows that expect 0 also show that the load resets it.
        target.editorScale = 1.0f;
        loadState (target, blockFromXml (*xml));
        EXPECT_FLOAT_EQ (target.editorScale.load(), c.loaded) << c.stored;
        EXPECT_FLOAT_EQ (target.mixerScale.load(), c.loaded) << c.stored;

        const auto saved = xmlOf (saveState (target));
        // The attribute must be absent, and not written as 0, when no scale was loaded.
        EXPECT_EQ (saved->hasAttribute ("editorScale"), c.loaded > 0.0f) << c.stored;
        EXPECT_FLOAT_EQ ((float) saved->getDoubleAttribute ("mixerScale", 0.0), c.loaded) << c.stored;
        // The tree itself is checked as well, so the raw stored text such as "1e30" does not live
        // on in the state after the load.
        EXPECT_FLOAT_EQ ((float) (double) target.parameters.state.getProperty ("editorScale", 0.0), c.loaded) << c.stored;
    }
}

// A missing attribute does not mean the same as a new processor's setting: a fresh one saves false
// (see BlockLayout), yet a block without the attribute has to load as true.
TEST (StateIO, BlockWithoutFetAttributeLoadsTheLegacyLevel)
{
    TarnelCompressorProcessor source;
    auto xml = xmlOf (saveState (source));
    xml->removeAttribute ("fetLegacyLevel");

    TarnelCompressorProcessor target;
    loadState (target, blockFromXml (*xml));
    EXPECT_TRUE (target.isFetLegacyLevel());
}

// A block with no slotLane children gets its lanes from the slotRail values, and the section's
// returns and dry level from its mix. With sectionMix1 at 0.3 the first return becomes 1 - 0.3 =
// 0.7, the second 0.3 and the dry level 0.
TEST (StateIO, BlockWithoutLanesIsMigratedFromRails)
{
    TarnelCompressorProcessor source;
    set (source, "chainSize", 4);
    set (source, "slotRail_s2", 1);
    set (source, "slotRail_s3", 1);
    set (source, "slotRail_s4", 2);
    set (source, "sectionMix1", 0.3f);
    auto xml = xmlOf (saveState (source));
    // All ten lanes are removed, because a block that keeps its lanes is not migrated. Index 0 is
    // the plain id without a suffix and index 1 is _s2. The last argument also deletes the child
    // that is taken out.
    for (int i = 0; i < 10; ++i)
        xml->removeChildElement (paramChild (*xml, slotParameterId ("slotLane", i)), true);

    TarnelCompressorProcessor target;
    set (target, "slotLane_s7", 3); // must give way to the rails
    loadState (target, blockFromXml (*xml));

    EXPECT_EQ (get (target, "slotLane"), 0.0f);
    EXPECT_EQ (get (target, "slotLane_s2"), 1.0f);
    EXPECT_EQ (get (target, "slotLane_s3"), 1.0f);
    EXPECT_EQ (get (target, "slotLane_s4"), 2.0f);
    EXPECT_EQ (get (target, "slotLane_s7"), 0.0f);
    EXPECT_NEAR (get (target, "sectionRet1_1"), 0.7f, 1e-6);
    EXPECT_NEAR (get (target, "sectionRet1_2"), 0.3f, 1e-6);
    EXPECT_NEAR (get (target, "sectionDry1"), 0.0f, 1e-6);
}

// The counterpart of the migration test: the lanes are left in the block, so the lane of 4 has to
// win over the rail of 1, and the return of 1.7 must not be recomputed from the mix.
TEST (StateIO, BlockWithLanesIsNotMigrated)
{
    TarnelCompressorProcessor source;
    set (source, "chainSize", 3);
    set (source, "slotRail_s2", 1); // stale rails must not override the lanes
    set (source, "slotLane_s2", 4);
    set (source, "sectionRet1_1", 1.7f);

    TarnelCompressorProcessor target;
    loadState (target, saveState (source));
    EXPECT_EQ (get (target, "slotLane_s2"), 4.0f);
    EXPECT_NEAR (get (target, "sectionRet1_1"), 1.7f, 1e-6);
}

TEST (StateIO, MissingParametersTakeTheirDefaultsAndUnknownOnesAreIgnored)
{
    TarnelCompressorProcessor target;
    // These start away from their defaults, so a load that merely skipped absent parameters would
    // leave -50 and 10 behind and fail.
    set (target, "threshold", -50.0f);
    set (target, "ratio_s3", 10.0f);
    set (target, "chainSize", 6);

    loadState (target, blockFromText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>"
                                      "<PARAM id=\"chainSize\" value=\"3\"/>"
                                      "<PARAM id=\"notAParameter\" value=\"1\"/>"
                                      "<PARAM id=\"slotLane\" value=\"0\"/>"
                                      "</Parameters>"));

    EXPECT_EQ (get (target, "chainSize"), 3.0f);
    EXPECT_EQ (get (target, "threshold"), -30.0f);
    EXPECT_EQ (get (target, "ratio_s3"), param (target, "ratio_s3").convertFrom0to1 (param (target, "ratio_s3").getDefaultValue()));
    EXPECT_EQ (xmlOf (saveState (target))->getNumChildElements(), 432); // the unknown child is dropped
}

// Damaged or foreign children never grow the tree: after a load it holds exactly one PARAM
// child per parameter, and so does the next save.
TEST (StateIO, UnknownAndCorruptedChildrenAreDroppedOnLoad)
{
    TarnelCompressorProcessor source;
    set (source, "ratio", 8.0f);
    set (source, "threshold", -45.0f);
    auto xml = xmlOf (saveState (source));
    paramChild (*xml, "threshold")->setAttribute ("id", "thresh0ld"); // a corrupted id
    // With this many extra children a tree that kept them would hold well over a thousand after
    // one load, and would carry them into each later save.
    for (int i = 0; i < 1000; ++i)
    {
        auto* extra = xml->createNewChildElement ("PARAM");
        extra->setAttribute ("id", "unknown" + juce::String (i));
        extra->setAttribute ("value", i);
    }
    // Has the id of a real parameter but the wrong tag. It must not take the place of the PARAM
    // child for ratio, which holds 8.
    xml->createNewChildElement ("Junk")->setAttribute ("id", "ratio");

    TarnelCompressorProcessor target;
    loadState (target, blockFromXml (*xml));
    // Checks the live tree, not just the next save, since the save could hide leftovers by
    // filtering them out.
    EXPECT_EQ (target.parameters.state.getNumChildren(), 432);
    EXPECT_FLOAT_EQ (get (target, "ratio"), 8.0f);
    EXPECT_FLOAT_EQ (get (target, "threshold"), -30.0f); // its child was lost: the default

    const auto saved = xmlOf (saveState (target));
    ASSERT_EQ (saved->getNumChildElements(), 432);
    for (auto* q : target.getParameters())
    {
        auto* child = paramChild (*saved, dynamic_cast<juce::RangedAudioParameter*> (q)->paramID);
        ASSERT_NE (child, nullptr);
        EXPECT_TRUE (child->hasTagName ("PARAM"));
    }

    // The root's own properties still travel with the tree.
    target.parameters.state.setProperty ("helpOff", true, nullptr);
    TarnelCompressorProcessor again;
    loadState (again, saveState (target));
    EXPECT_TRUE ((bool) again.parameters.state.getProperty ("helpOff"));
    EXPECT_EQ (again.parameters.state.getNumChildren(), 432);
}

TEST (StateIO, BridgeIdentityRules)
{
    TarnelCompressorProcessor source;
    source.getBridge()->setInstanceId ("");
    source.getBridge()->setLabel ("Bus 3");
    const auto block = saveState (source);

    TarnelCompressorProcessor target;
    target.getBridge()->setInstanceId ("kept-id");
    target.getBridge()->setLabel ("Bus 3");
    // Cleared just before the load, so the flag found afterwards was set by it. The labels are
    // equal and the stored id is empty, which means the flag has to be set even when the identity
    // does not change.
    target.getBridge()->stateDirty = false;
    loadState (target, block);

    EXPECT_EQ (target.getBridge()->getInstanceId(), "kept-id"); // an empty id changes nothing
    EXPECT_EQ (target.getBridge()->getLabel(), "Bus 3");
    EXPECT_TRUE (target.getBridge()->stateDirty.load()); // always asked to resend
}
