// Loading presets: one undo step, the reset before every load, the factory single and chain
// appliers, the user file loader with its routing conversion, and bad or missing files.
#include "PresetTestSupport.h"

#include "processor/ParameterIds.h"

using presettest::StoreFixture;
using presettest::utf8;

using PresetLoading = StoreFixture;

TEST_F (PresetLoading, ALoadIsOneUndoStepThatUndoRestoresWhole)
{
    setPlain ("chainSize", 3.0f);
    setPlain ("ratio_s2", 12.0f);
    setPlain ("circuitType_s3", 6.0f);
    setPlain ("sectionDrive2", 5.0f);
    const auto before = processor.takeParameterSnapshot();
    const int steps = processor.getNumUndoSteps();
    int changes = 0;
    store.onChange = [&] { ++changes; };

    ASSERT_TRUE (store.loadPreset (indexOf ("Chain: Punch & Crush (160 || 76 ALL)")));
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 1);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (processor.getApplyCounter(), 0);
    EXPECT_TRUE (processor.isFullRefreshPending());
    EXPECT_NE (processor.takeParameterSnapshot(), before);

    processor.undo();
    EXPECT_EQ (processor.takeParameterSnapshot(), before);
}

TEST_F (PresetLoading, AFactorySingleResetsTheChainFirst)
{
    setPlain ("chainSize", 4.0f);
    setPlain ("circuitType_s2", 5.0f);
    setPlain ("ratio_s4", 20.0f);
    setPlain ("knee", 0.9f);
    setPlain ("slotBypass_s3", 1.0f);
    setPlain ("dcThreshold", 0.5f);
    setPlain ("dcThresholdB_s2", 0.25f);

    ASSERT_TRUE (store.loadPreset (indexOf (utf8 ("Kick — Punch & Thwack"))));
    EXPECT_EQ (store.current, indexOf (utf8 ("Kick — Punch & Thwack")));
    EXPECT_EQ (plain ("circuitType"), 1.0f);
    EXPECT_NEAR (plain ("ratio"), 5.0f, 0.05f);
    EXPECT_NEAR (plain ("dcThreshold"), 0.5f, 1e-4f);
    EXPECT_NEAR (plain ("dcThresholdB_s2"), 0.25f, 1e-4f);

    auto isDefault = [&] (const juce::String& id) {
        auto* p = processor.parameters.getParameter (id);
        return std::abs (p->getValue() - p->getDefaultValue()) < 1e-6f;
    };
    for (int slot = 0; slot < ParameterCounts::slots; ++slot)
    {
        for (const auto& base : PresetStore::presetSlotIds())
        {
            const auto id = slotParameterId (base, slot);
            if (id != "circuitType" && id != "ratio")
            {
                EXPECT_TRUE (isDefault (id)) << id;
            }
        }
        for (const char* base : { "slotRail", "slotLane", "slotBypass" })
            EXPECT_TRUE (isDefault (slotParameterId (base, slot)));
    }
    for (const auto& id : PresetStore::chainParameterIds())
        EXPECT_TRUE (isDefault (id)) << id;
}

TEST_F (PresetLoading, FactoryChainsSetLanesRailsAndBlends)
{
    ASSERT_TRUE (store.loadPreset (indexOf ("Chain: NY Drum Crush (76 ALL || dry)")));
    EXPECT_EQ (plain ("chainSize"), 1.0f);
    EXPECT_EQ (plain ("circuitType"), 3.0f);
    EXPECT_EQ (plain ("slotLane"), 1.0f);
    EXPECT_EQ (plain ("slotRail"), 1.0f);
    EXPECT_EQ (plain ("allButtonsIn"), 1.0f);
    EXPECT_NEAR (plain ("sectionMix1"), 0.65f, 1e-6f);

    ASSERT_TRUE (store.loadPreset (indexOf ("Chain: Kestrow Vocal (2A || 76 || 670 || DST)")));
    EXPECT_EQ (plain ("chainSize"), 4.0f);
    const float rails[] = { 1, 2, 2, 2 };
    const float circuits[] = { 5, 3, 6, 7 };
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ (plain (slotParameterId ("slotRail", slot)), rails[slot]);
        EXPECT_EQ (plain (slotParameterId ("slotLane", slot)), (float) (slot + 1));
        EXPECT_EQ (plain (slotParameterId ("circuitType", slot)), circuits[slot]);
    }
    // The 670 on lane 3 uses the time-constant field 1.
    EXPECT_EQ (plain ("timeConstant_s3"), 0.0f);
    EXPECT_NEAR (plain ("ratio_s4"), 6.0f, 0.05f);
}

TEST_F (PresetLoading, TheTimeConstantFieldIsTheTimeConstantPlusOne)
{
    ASSERT_TRUE (store.loadPreset (indexOf (utf8 ("Lead Vocal — TC1"))));
    EXPECT_EQ (plain ("timeConstant"), 0.0f);
    ASSERT_TRUE (store.loadPreset (indexOf (utf8 ("Mastering — TC6"))));
    EXPECT_EQ (plain ("timeConstant"), 5.0f);
    // A row that leaves the field keeps the default.
    ASSERT_TRUE (store.loadPreset (indexOf (utf8 ("Vocal — Smooth Leveler"))));
    EXPECT_EQ (plain ("timeConstant"), 0.0f);
    EXPECT_EQ (plain ("stereoMode"), 1.0f);
}

TEST_F (PresetLoading, UserFilesGetLanesFromRailsOnlyWithoutAnyLaneKey)
{
    // Rails only: slot 2 on rail B becomes lane 2.
    writeFile ("Rails.json", R"({"name": "Rails", "params": {"chainSize": 0.2222222, "slotRail_s2": 1.0, "noSuchParameter": 0.5, "ratio": 0.75}})");
    // A lane key for slot 3 only: no conversion, slot 2's rail stays a rail.
    writeFile ("Lanes.json", R"({"name": "Lanes", "params": {"chainSize": 0.3333333, "slotRail_s2": 1.0, "slotLane_s3": 0.5}})");
    store.ensureLoaded();

    ASSERT_TRUE (store.loadPreset (indexOf ("Rails")));
    EXPECT_EQ (plain ("slotRail_s2"), 2.0f);
    EXPECT_EQ (plain ("slotLane_s2"), 2.0f);
    EXPECT_NEAR (normalised ("ratio"), 0.75f, 1e-3f); // snapped to the ratio's step
    EXPECT_EQ (plain ("chainSize"), 3.0f);

    ASSERT_TRUE (store.loadPreset (indexOf ("Lanes")));
    EXPECT_EQ (plain ("slotRail_s2"), 2.0f);
    EXPECT_EQ (plain ("slotLane_s2"), 0.0f);
    EXPECT_EQ (plain ("slotLane_s3"), 3.0f);
    EXPECT_EQ (plain ("chainSize"), 4.0f);
}

// A user file's values are taken only as finite numbers, limited to 0..1; the host bypass is
// not a preset parameter.
TEST_F (PresetLoading, UserValuesMustBeFiniteNumbersAndAreLimited)
{
    writeFile ("Bad Values.json", R"({"name": "Bad Values", "params": {"ratio": 1e400, "knee": "x", "mix": 5,
        "makeupGain": -1, "attack": [0.5], "release": true, "bypass": 1, "threshold": 0.25}})");
    store.ensureLoaded();
    setPlain ("ratio", 12.0f); // reset by the load: the skipped value leaves the default

    ASSERT_TRUE (store.loadPreset (indexOf ("Bad Values")));
    auto* ratio = processor.parameters.getParameter ("ratio");
    EXPECT_FLOAT_EQ (ratio->getValue(), ratio->getDefaultValue());
    EXPECT_TRUE (std::isfinite (ratio->getValue()));
    EXPECT_NEAR (plain ("knee"), 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ (normalised ("mix"), 1.0f);
    EXPECT_FLOAT_EQ (normalised ("makeupGain"), 0.0f);
    EXPECT_NEAR (plain ("attack"), 10.0f, 1e-3f);
    EXPECT_NEAR (plain ("release"), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ (normalised ("threshold"), 0.25f);
    EXPECT_EQ (normalised ("bypass"), 0.0f);
}

// A user file that has vanished, does not parse or holds no "params" object changes nothing:
// no reset, no undo step, the current entry and the change callback untouched.
TEST_F (PresetLoading, AnUnreadableUserFileChangesNothing)
{
    writeFile ("Gone.json", R"({"name": "Gone", "params": {"ratio": 1.0}})");
    writeFile ("Broken.json", R"({"name": "Broken", "params": {"ratio": 1.0}})");
    writeFile ("No Params.json", R"({"name": "No Params", "params": [1, 2]})");
    store.ensureLoaded();
    ASSERT_TRUE (store.loadPreset (indexOf ("Kick")));

    folder().getChildFile ("Gone.json").deleteFile();
    folder().getChildFile ("Broken.json").replaceWithText ("{\"name\": \"Broken\", \"params\": {");

    int changes = 0;
    store.onChange = [&] { ++changes; };
    setPlain ("chainSize", 3.0f);
    const auto before = processor.takeParameterSnapshot();
    const int steps = processor.getNumUndoSteps();
    const int current = store.current;

    for (const char* name : { "Gone", "Broken", "No Params" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (store.loadPreset (indexOf (name)));
        EXPECT_EQ (processor.takeParameterSnapshot(), before);
        EXPECT_EQ (processor.getNumUndoSteps(), steps);
        EXPECT_EQ (store.current, current);
        EXPECT_EQ (changes, 0);
        EXPECT_TRUE (store.lastError.isNotEmpty());
    }

    EXPECT_FALSE (store.loadPreset (store.entries.size()));
    EXPECT_FALSE (store.loadPreset (-1));
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetLoading, DeeplyNestedFilesAreRefusedNotFollowed)
{
    writeFile ("Deep.json", "{\"name\": \"Deep\", \"params\": " + juce::String::repeatedString ("[", 200000) + "}");
    store.ensureLoaded();
    // It does not parse, so it is not listed (and the parser is never asked to recurse).
    EXPECT_EQ (indexOf ("Deep"), -1);
    EXPECT_EQ (store.entries.size(), 136);
}
