// The preset list: the factory tables and their rules, filtering, sorting, searching,
// stepping, favourites and which files of the presets folder are listed.
#include "PresetTestSupport.h"

#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

using presettest::StoreFixture;
using presettest::utf8;

namespace
{
// Traits of every circuit, read through the processor's focused slot.
CircuitTraits traitsOf (TarnelCompressorProcessor& p, int circuit)
{
    // setValueNotifyingHost takes a 0..1 value, so the circuit number is converted through the
    // parameter's own range first. The parameter stays on the circuit asked for last.
    auto* type = p.parameters.getParameter ("circuitType");
    type->setValueNotifyingHost (type->convertTo0to1 ((float) circuit));
    return p.getFocusedCircuitTraits();
}
} // namespace

using FactoryTables = StoreFixture;

TEST_F (FactoryTables, ANewStoreListsEveryFactoryPresetSortedByName)
{
    // 136 entries are 125 singles and 11 chains. The size checks are ASSERTs because the lines
    // below index into both lists.
    ASSERT_EQ (store.entries.size(), 136);
    ASSERT_EQ (store.filtered.size(), 136);
    EXPECT_EQ (store.current, -1);
    EXPECT_EQ (store.entries[store.filtered.getFirst()].name, "10-2-4 Classic");
    EXPECT_EQ (store.entries[store.filtered.getLast()].name, utf8 ("Warmth Only — 1:1"));
    // filtered holds indexes into entries, not the entries themselves. Neighbours are compared in
    // upper case, so the order must ignore case; equal names would pass.
    for (int i = 1; i < store.filtered.size(); ++i)
        EXPECT_LE (store.entries[store.filtered[i - 1]].name.toUpperCase().compare (store.entries[store.filtered[i]].name.toUpperCase()), 0);
    // Unlike the sorted view, entries keeps table order, singles before chains, and each entry
    // points back into one table: entry 130 has factoryIndex -1 and chainIndex 130 - 125 = 5.
    for (int i = 0; i < 136; ++i)
    {
        const auto& e = store.entries.getReference (i);
        EXPECT_FALSE (e.isUser);
        EXPECT_EQ (e.factoryIndex, i < 125 ? i : -1);
        EXPECT_EQ (e.chainIndex, i < 125 ? -1 : i - 125);
    }
    // Nothing reads or creates the presets folder before the presets are used.
    EXPECT_FALSE (folder().exists());
}

TEST_F (FactoryTables, TellingRowsAndQuotedNotesAreAsPublished)
{
    const auto& rows = presets::factorySingles();
    const auto& kick = rows[0];
    EXPECT_EQ (utf8 (kick.name), utf8 ("Kick — Punch & Thwack"));
    EXPECT_EQ (kick.circuit, 1);
    EXPECT_EQ (kick.instrument, 1);
    EXPECT_EQ (kick.goals, 1u);
    EXPECT_EQ (kick.grLo, 6.0f);
    EXPECT_EQ (kick.grHi, 10.0f);
    EXPECT_EQ (kick.settings[presets::setRatio], 5.0f);

    const auto& rooms = rows[41];
    // goals is a bit mask, one bit per goal number. This row carries goals 3 and 4, so the value
    // is 8 + 16 = 24.
    EXPECT_EQ (rooms.goals, (1u << 3) | (1u << 4));
    EXPECT_EQ (rooms.settings[presets::setAttack], 0.02f);
    EXPECT_EQ (rooms.switches[presets::swAllButtonsIn], 1);
    EXPECT_EQ (rows[73].switches[presets::swTimeConstant], 2);
    EXPECT_EQ (rows[73].switches[presets::swStereoMode], 2);
    EXPECT_EQ (rows[93].switches[presets::swEl8Audio], 2);
    EXPECT_EQ (rows[93].settings[presets::setRelease], 370.0f);
    EXPECT_EQ (rows[120].settings[presets::setMakeupGain], 6.0f);
    EXPECT_EQ (rows[121].switches[presets::swScExternal], 1);
    EXPECT_EQ (rows[121].settings[presets::setKnee], 0.0f);

    // Row 122 must be marked partial and no other row may be; the row number is printed when a
    // check fails.
    for (int i = 0; i < presets::numFactorySingles; ++i)
        EXPECT_EQ (rows[(size_t) i].partial, i == 122) << i;
    EXPECT_TRUE (utf8 (rows[122].note).startsWith ("PARTIAL:"));

    EXPECT_EQ (utf8 (rows[17].note), "The classic console bus compressor's own fixed values: 4:1, 30 ms, 100 ms.");
    EXPECT_EQ (utf8 (rows[109].note), "1:1 passes audio through the warming circuits with no intentional compression.");
    EXPECT_EQ (utf8 (rows[35].note), "Catches peaks; follow with KV-2A to level the body. Needle should return to zero during normal singing.");

    // Chain 7 is entry 125 + 7 = 132 of a new store. Its second blend is NaN, which needs isnan
    // because NaN never equals anything, itself included.
    const auto& ny = presets::factoryChains()[7];
    EXPECT_EQ (ny.chainSize, 1);
    EXPECT_EQ (ny.slots[0].circuit, 3);
    EXPECT_EQ (ny.slots[0].lane, 1);
    EXPECT_EQ (ny.blends[0], 0.65f);
    EXPECT_TRUE (std::isnan (ny.blends[1]));
}

// Every single row sets only what its circuit's panel has, inside the parameter ranges, and
// the words and numbers of its name.
TEST_F (FactoryTables, SingleRowsFollowTheirCircuitsPanelAndName)
{
    // Circuit blocks in row order: 1, 2, 3, 4, 5, 6, 7, 0.
    const int blockEnds[] = { 15, 30, 50, 56, 71, 86, 114, 125 };
    // Pairs with blockEnds, whose values are exclusive. Row 52 passes the ends 15, 30 and 50 but
    // not 56, so it lies in block 3 and must name circuit 4. Adding a row to a block moves its end
    // and those after it.
    const int blockCircuits[] = { 1, 2, 3, 4, 5, 6, 7, 0 };
    // The order has to match the presets::set... indexes, because one counter k picks the value,
    // the panel flag and the parameter id. The switch ids below follow the presets::sw... indexes
    // in the same way.
    const char* settingIds[] = { "threshold", "ratio", "attack", "release", "knee", "mix", "distortion", "makeupGain", "scHPF", "scLPF" };
    const char* switchIds[] = { "autoRelease", "timeConstant", "stereoMode", "optoMode", "allButtonsIn", "el8Audio", "scExternal" };

    std::array<CircuitTraits, 9> traits;
    // Traits are gathered before the row loop, since each reading changes circuitType on the
    // shared processor. The array has 9 places, so numCircuits may not exceed that.
    for (int c = 0; c < numCircuits; ++c)
        traits[(size_t) c] = traitsOf (processor, c);

    juce::StringArray names;
    for (int i = 0; i < presets::numFactorySingles; ++i)
    {
        const auto& row = presets::factorySingles()[(size_t) i];
        const auto name = utf8 (row.name);
        SCOPED_TRACE (name);
        names.add (name);

        int block = 0;
        // Stops at the first end above i. The last end has to stay above the last row number, or
        // the search would run past the array.
        while (i >= blockEnds[block])
            ++block;
        EXPECT_EQ (row.circuit, blockCircuits[block]);
        EXPECT_GE (row.instrument, 0);
        EXPECT_LT (row.instrument, 6);
        // Only bits 0 to 6 may be set, which leaves seven possible goals.
        EXPECT_LT (row.goals, 1u << 7);
        EXPECT_LE (row.grLo, row.grHi);
        EXPECT_TRUE (utf8 (row.note).isNotEmpty());

        const auto& t = traits[(size_t) row.circuit];
        const auto& s = row.settings;
        const auto& w = row.switches;
        EXPECT_TRUE (std::isnan (s[presets::setThreshold]));
        EXPECT_TRUE (std::isnan (s[presets::setScLPF]));
        // One flag per setting, in settingIds order. Mix, distortion, make-up gain and the
        // side-chain high-pass are allowed for any circuit; threshold and the low-pass for none,
        // in line with the two NaN checks above.
        const bool panel[] = { false, t.hasRatio, t.hasAttack, t.hasRelease, t.hasKnee, true, true, true, true, false };
        for (int k = 0; k < presets::numFactorySettings; ++k)
        {
            // NaN marks a setting the row leaves alone, so it needs neither a panel control nor a
            // range check.
            if (std::isnan (s[(size_t) k]))
                continue;
            EXPECT_TRUE (panel[k]) << settingIds[k];
            const auto range = processor.parameters.getParameter (settingIds[k])->getNormalisableRange();
            EXPECT_GE (s[(size_t) k], range.start) << settingIds[k];
            EXPECT_LE (s[(size_t) k], range.end) << settingIds[k];
        }
        // The circuit's own high-pass limit is checked on top of the parameter range. Without the
        // guard an unset value would fail, because any ordered comparison with NaN is false.
        if (! std::isnan (s[presets::setScHPF]))
        {
            EXPECT_LE (s[presets::setScHPF], t.scHighPassMax);
        }

        const bool switchPanel[] = { t.hasAutoRelease, t.hasTimeConstant, t.hasStereoMode, t.hasOptoMode, t.hasAllButtonsIn, t.hasAudioMode, true };
        // Highest position of each switch, in switchIds order. Positions start at 0 except for the
        // time constant, which runs from 1 to 6.
        const int switchMax[] = { 1, 6, 3, 1, 1, 2, 1 };
        for (int k = 0; k < presets::numFactorySwitches; ++k)
        {
            // Switches are integers and cannot hold NaN, so a negative value means the row does
            // not set them.
            if (w[(size_t) k] < 0)
                continue;
            EXPECT_TRUE (switchPanel[k]) << switchIds[k];
            EXPECT_LE (w[(size_t) k], switchMax[k]) << switchIds[k];
            EXPECT_GE (w[(size_t) k], k == presets::swTimeConstant ? 1 : 0) << switchIds[k];
        }

        if (name.contains ("All Buttons") || name.contains ("All In"))
        {
            EXPECT_EQ (w[presets::swAllButtonsIn], 1);
        }
        if (name.contains ("M/S"))
        {
            EXPECT_GE (w[presets::swStereoMode], 2);
        }
        // From here to the end of the loop, a word in the name demands a setting. An unset value
        // fails these checks too, since NaN satisfies no comparison.
        if (name.contains ("Parallel"))
        {
            EXPECT_GE (s[presets::setMix], 0.3f);
            EXPECT_LE (s[presets::setMix], 0.6f);
        }
        if (name.contains ("Color") || name.contains ("Tube") || name.contains ("Tape") || name.contains ("Warmth"))
        {
            EXPECT_GT (s[presets::setDistortion], 0.0f);
            EXPECT_LE (row.grHi, 4.0f);
        }
        if (name.contains ("Nuke"))
        {
            EXPECT_EQ (s[presets::setRatio], 40.0f);
        }
        // A name containing "TC3" must put the time constant switch at exactly 3; names without
        // such a tag are not held to anything here.
        for (int tc = 1; tc <= 6; ++tc)
            if (name.contains ("TC" + juce::String (tc)))
            {
                EXPECT_EQ (w[presets::swTimeConstant], tc);
            }
    }

    // Ratios and times written into names.
    const auto& rows = presets::factorySingles();
    EXPECT_EQ (rows[17].settings[presets::setRatio], 4.0f);
    EXPECT_EQ (rows[17].settings[presets::setAttack], 30.0f);
    EXPECT_EQ (rows[17].settings[presets::setRelease], 100.0f);
    EXPECT_EQ (rows[18].settings[presets::setRatio], 2.0f);
    EXPECT_EQ (rows[29].settings[presets::setRatio], 10.0f);
    EXPECT_EQ (rows[108].settings[presets::setRatio], 2.0f);
    EXPECT_EQ (rows[109].settings[presets::setRatio], 1.0f);

    // Names are unique across singles and chains.
    for (const auto& chain : presets::factoryChains())
        names.add (utf8 (chain.name));
    // Duplicates are removed from a copy, with case respected, so names differing just in case
    // count as different. 125 singles and 11 chains must still give 136.
    auto unique = names;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 136);
}

using PresetList = StoreFixture;

TEST_F (PresetList, FiltersByCircuitGoalAndChainsFirstSlot)
{
    // No factory entry matches circuit 8, which gives an empty list. Stepping through it must
    // leave current as it was, here at 7, rather than index into nothing.
    store.circuitFilter = 8;
    store.refilter();
    EXPECT_TRUE (store.filtered.isEmpty());
    store.current = 7;
    store.step (1);
    EXPECT_EQ (store.current, 7);

    store.circuitFilter = -1;
    // goalFilter is a goal number, not a mask: 3 selects entries with bit 1u << 3 set. -1 switches
    // a filter off.
    store.goalFilter = 3;
    store.refilter();
    EXPECT_TRUE (listedNames().contains ("Chain: NY Drum Crush (76 ALL || dry)"));
    for (int i : store.filtered)
        EXPECT_NE (store.entries[i].goals & (1u << 3), 0u);
    // The loop above shows that nothing wrong is listed; counting over all entries shows that
    // nothing right is left out.
    int expected = 0;
    for (const auto& e : store.entries)
        expected += (e.goals & (1u << 3)) != 0 ? 1 : 0;
    EXPECT_EQ (store.filtered.size(), expected);

    store.goalFilter = -1;
    store.circuitFilter = 3;
    store.refilter();
    // A chain is found through one circuit: this one is listed under 3 and gone under 5.
    EXPECT_TRUE (listedNames().contains ("Chain: Vocal Classic (76 > 2A)"));
    store.circuitFilter = 5;
    store.refilter();
    EXPECT_FALSE (listedNames().contains ("Chain: Vocal Classic (76 > 2A)"));

    store.circuitFilter = -1;
    store.instrumentFilter = 2;
    store.refilter();
    for (int i : store.filtered)
        EXPECT_EQ (store.entries[i].instrument, 2);
}

TEST_F (PresetList, SearchIgnoresCaseAndLooksIntoNotes)
{
    store.searchText = "PUNCH";
    store.refilter();
    EXPECT_TRUE (listedNames().contains (utf8 ("Kick — Punch & Thwack")));

    // "beater" occurs only in notes.
    store.searchText = "beater";
    store.refilter();
    // An empty result would let the loop below pass without checking anything. With hits whose
    // names lack the word, the match must have come from the notes.
    ASSERT_FALSE (store.filtered.isEmpty());
    EXPECT_TRUE (listedNames().contains (utf8 ("Kick — Punch & Thwack")));
    for (int i : store.filtered)
        EXPECT_FALSE (store.entries[i].name.containsIgnoreCase ("beater"));

    store.searchText = "no such words anywhere";
    store.refilter();
    EXPECT_TRUE (store.filtered.isEmpty());
}

TEST_F (PresetList, StepWrapsAndStartsAtAnEndWhenTheCurrentEntryIsNotListed)
{
    store.circuitFilter = 1;
    store.refilter();
    const int n = store.filtered.size();
    // With more than two entries the first, last and last but one are all different, so each step
    // below has a distinct result.
    ASSERT_GT (n, 2);

    // loadPreset takes an index into entries, so the list position n - 1 is translated through
    // filtered.
    store.loadPreset (store.filtered[n - 1]);
    store.step (1);
    EXPECT_EQ (store.current, store.filtered[0]);
    store.step (-1);
    EXPECT_EQ (store.current, store.filtered[n - 1]);
    store.step (-1);
    EXPECT_EQ (store.current, store.filtered[n - 2]);

    // The current entry (a KV-76 preset) is filtered out.
    store.loadPreset (indexOf ("10-2-4 Classic"));
    store.step (1);
    EXPECT_EQ (store.current, store.filtered[0]);
    // Loaded again because the step before moved current to a listed entry. From an unlisted one,
    // forward starts at the first row and backward at the last.
    store.loadPreset (indexOf ("10-2-4 Classic"));
    store.step (-1);
    EXPECT_EQ (store.current, store.filtered[n - 1]);
}

TEST_F (PresetList, ListsOnlyVisiblePresetObjectsOfTheFolder)
{
    // Read as the favourites list, never shown as a preset. The upper-case twin below is skipped
    // as well despite its valid name; it is a second file only where the file system tells case
    // apart.
    writeFile ("favorites.json", R"({"favorites": ["Kick"]})");
    writeFile ("FAVORITES.JSON", R"({"name": "Shouted"})");
    // Valid JSON, but not an object, so it is no preset; the next file is cut off and does not
    // parse.
    writeFile ("array.json", "[1, 2, 3]");
    writeFile ("broken.json", "{\"name\": ");
    writeFile (".hidden.json", R"({"name": "Hidden"})");
    writeFile (".json", R"({"name": "Dot"})");
    // With no name inside, the file name without its extension becomes the preset's name.
    writeFile ("Unnamed One.json", R"({"params": {}})");
    writeFile ("named.json", R"({"name": "My Named", "circuit": 4, "grLo": 2, "grHi": 5, "goals": 1e300})");
    writeFile ("notes.txt", R"({"name": "Text"})");

    // The folder is read here, not when the store is built, so the files above had to be written
    // first.
    store.ensureLoaded();
    juce::StringArray users;
    for (const auto& e : store.entries)
        if (e.isUser)
            users.add (e.name);
    // Sorted so that the comparison does not depend on the order in which the folder lists its
    // files.
    users.sort (false);
    EXPECT_EQ (users, juce::StringArray ({ "My Named", "Unnamed One" }));

    const auto& named = store.entries[indexOf ("My Named")];
    EXPECT_EQ (named.circuit, 4);
    EXPECT_EQ (named.grHi, 5.0f);
    EXPECT_EQ (named.goals, 0u); // out of range: the default
    // The file gives neither note nor instrument, so both take their defaults: "User preset" and
    // 5.
    EXPECT_EQ (named.note, "User preset");
    EXPECT_EQ (named.instrument, 5);
    EXPECT_EQ (store.favourites, juce::StringArray ({ "Kick" }));

    // Entries keep their places: factory first, user presets after.
    EXPECT_EQ (store.entries.size(), 138);
    EXPECT_TRUE (store.entries[136].isUser);
}

TEST_F (PresetList, FavouritesAreCaseSensitiveAndToggleBackToTheEnd)
{
    // Copies, not references, so they stay valid whatever toggling does to the store's entries.
    const auto kick = store.entries[indexOf ("Kick")];
    const auto snare = store.entries[indexOf ("Snare")];
    ASSERT_TRUE (store.toggleFavourite (kick));
    ASSERT_TRUE (store.toggleFavourite (snare));
    EXPECT_EQ (store.favourites, juce::StringArray ({ "Kick", "Snare" }));
    // The first call removes Kick and leaves Snare alone; the second appends it, so its old first
    // place is lost.
    ASSERT_TRUE (store.toggleFavourite (kick));
    ASSERT_TRUE (store.toggleFavourite (kick));
    EXPECT_EQ (store.favourites, juce::StringArray ({ "Snare", "Kick" }));

    store.favouritesOnly = true;
    store.refilter();
    // The favourites are stored as Snare, Kick, yet the list shows them sorted by name.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Kick", "Snare" }));

    // favouritesOnly is still on, so the new preset would be listed if "kick" matched the stored
    // "Kick".
    writeFile ("kick.json", R"({"name": "kick"})");
    store.rescan();
    EXPECT_FALSE (listedNames().contains ("kick"));
}
