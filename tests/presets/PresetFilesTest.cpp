// User preset files and the favourites file: the saved format, saving, renaming, deleting,
// and the failures: clashing names, short writes, lost favourites, names leaving the folder.
#include "PresetTestSupport.h"

#include "presets/PresetFileIO.h"
#include "processor/ParameterIds.h"

#include <csignal>
#include <sys/resource.h>

using presettest::StoreFixture;

namespace
{
juce::var readJson (const juce::File& f)
{
    return juce::JSON::parse (f.loadFileAsString());
}

// Lowers the process's file-size limit for its lifetime, with SIGXFSZ ignored, so writes past
// the limit come back short instead of killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

using PresetSaving = StoreFixture;

TEST_F (PresetSaving, WritesOneLineNamedByTheLegalFileName)
{
    int changes = 0;
    store.onChange = [&] { ++changes; };
    setPlain ("circuitType", 6.0f);
    setPlain ("ratio_s3", 8.0f);
    setPlain ("dcThreshold", 0.4f);

    ASSERT_TRUE (store.saveUserPreset ("Vocal: Lead"));
    const auto file = folder().getChildFile ("Vocal Lead.json");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar) 0xfeff));

    const auto root = readJson (file);
    EXPECT_EQ (root["name"].toString(), "Vocal: Lead");
    EXPECT_EQ (root["note"].toString(), "User preset");
    EXPECT_EQ ((int) root["circuit"], 6);
    EXPECT_EQ ((int) root["instrument"], 5);
    EXPECT_EQ ((int) root["goals"], 0);
    const auto keys = root.getDynamicObject()->getProperties();
    ASSERT_EQ (keys.size(), 6);
    EXPECT_EQ (keys.getName (0).toString(), "name");
    EXPECT_EQ (keys.getName (5).toString(), "params");

    juce::StringArray expected;
    for (const auto& base : PresetStore::presetSlotIds())
        for (int slot = 0; slot < 10; ++slot)
            expected.add (slotParameterId (base, slot));
    for (int slot = 0; slot < 10; ++slot)
        for (const char* base : { "slotRail", "slotBypass", "slotLane" })
            expected.add (slotParameterId (base, slot));
    expected.addArray (PresetStore::chainParameterIds());
    ASSERT_EQ (expected.size(), 411);

    const auto& params = root["params"].getDynamicObject()->getProperties();
    ASSERT_EQ (params.size(), 411);
    for (int i = 0; i < 411; ++i)
        EXPECT_EQ (params.getName (i).toString(), expected[i]);
    EXPECT_FALSE (text.contains ("dcThreshold"));
    EXPECT_NEAR ((double) params["ratio_s3"], (double) normalised ("ratio_s3"), 1e-7);

    const int index = indexOf ("Vocal: Lead");
    ASSERT_GE (index, 0);
    EXPECT_EQ (store.current, index);
    EXPECT_TRUE (store.entries[index].isUser);
    EXPECT_EQ (changes, 1);

    // Saving the same name again replaces the file: still one entry.
    setPlain ("ratio_s3", 2.0f);
    ASSERT_TRUE (store.saveUserPreset ("Vocal: Lead"));
    EXPECT_EQ (countNamed ("Vocal: Lead"), 1);
    EXPECT_EQ (folderFiles(), juce::StringArray ({ "Vocal Lead.json" }));
    EXPECT_EQ (changes, 2);

    // Loading it back gives the saved values.
    setPlain ("ratio_s3", 30.0f);
    ASSERT_TRUE (store.loadPreset (indexOf ("Vocal: Lead")));
    EXPECT_NEAR (plain ("ratio_s3"), 2.0f, 0.05f);
    EXPECT_NEAR (plain ("dcThreshold"), 0.4f, 1e-4f);
}

TEST_F (PresetSaving, NeverTheFavouritesFileOrAnotherPresetsFile)
{
    for (const char* name : { "favorites", "FAVORITES", "Favorites" })
    {
        EXPECT_FALSE (store.saveUserPreset (name)) << name;
        EXPECT_TRUE (folderFiles().isEmpty());
    }

    // "Vocal: Lead" maps to the file of "Vocal Lead": refused, with a reason, file intact.
    ASSERT_TRUE (store.saveUserPreset ("Vocal Lead"));
    const auto file = folder().getChildFile ("Vocal Lead.json");
    const auto before = file.loadFileAsString();
    setPlain ("ratio", 9.0f);
    EXPECT_FALSE (store.saveUserPreset ("Vocal: Lead"));
    EXPECT_TRUE (store.lastError.contains ("Vocal Lead.json"));
    EXPECT_FALSE (store.lastFailureIsWrite);
    EXPECT_EQ (file.loadFileAsString(), before);

    // A target that does not parse is not someone's preset we may overwrite either.
    writeFile ("Scratch.json", "not json at all");
    EXPECT_FALSE (store.saveUserPreset ("Scratch"));
    EXPECT_EQ (folder().getChildFile ("Scratch.json").loadFileAsString(), "not json at all");
}

// A short write (here past a lowered file-size limit) reports failure, leaves the old file as
// it was and leaves no temporary file behind.
TEST_F (PresetSaving, AShortWriteFailsAndKeepsTheOldFile)
{
    ASSERT_TRUE (store.saveUserPreset ("Keep"));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (store.toggleFavourite (store.entries[i]));
    const auto file = folder().getChildFile ("Keep.json");
    const auto before = file.loadFileAsString();
    const auto favouritesBefore = PresetStore::favouritesFile().loadFileAsString();
    ASSERT_GT (before.length(), 2000);
    ASSERT_GT (favouritesBefore.length(), 1000);

    setPlain ("ratio", 17.0f);
    bool saved = true, favoured = true;
    {
        FileSizeLimit limit (1000);
        saved = store.saveUserPreset ("Keep");
        favoured = store.toggleFavourite (store.entries[100]);
    }
    EXPECT_FALSE (saved);
    EXPECT_TRUE (store.lastFailureIsWrite);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_FALSE (favoured);
    EXPECT_EQ (PresetStore::favouritesFile().loadFileAsString(), favouritesBefore);
    EXPECT_FALSE (store.favourites.contains (store.entries[100].name));
    EXPECT_EQ (folderFiles(), juce::StringArray ({ "favorites.json", "Keep.json" }));

    // With the limit gone the same calls succeed.
    EXPECT_TRUE (store.saveUserPreset ("Keep"));
    EXPECT_TRUE (store.toggleFavourite (store.entries[100]));
}

TEST_F (PresetSaving, NamesNeverLeaveTheFolderOrMakeHiddenFiles)
{
    const auto homeBefore = home.folder.findChildFiles (juce::File::findFilesAndDirectories, true);

    EXPECT_TRUE (store.saveUserPreset ("~"));
    EXPECT_TRUE (store.saveUserPreset ("~x"));
    for (const char* name : { "..", ".", "???", "/", ".hidden", ":::" })
        EXPECT_FALSE (store.saveUserPreset (name)) << name;
    EXPECT_FALSE (store.saveUserPreset ("../up")); // the slash is removed: "..up" would be hidden
    EXPECT_EQ (folderFiles(), juce::StringArray ({ "~.json", "~x.json" }));

    // Nothing new anywhere else under HOME, nor beside it.
    for (const auto& f : home.folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        EXPECT_TRUE (homeBefore.contains (f) || f == folder() || f.isAChildOf (folder()) || folder().isAChildOf (f)) << f.getFullPathName();
    EXPECT_FALSE (home.folder.getSiblingFile ("up.json").exists());
    EXPECT_FALSE (juce::File ("~x.json").exists());

    // Renames follow the same rule.
    store.ensureLoaded();
    EXPECT_FALSE (store.renameUserPreset (indexOf ("~"), ".."));
    EXPECT_FALSE (store.renameUserPreset (indexOf ("~"), "???"));
    EXPECT_EQ (folderFiles(), juce::StringArray ({ "~.json", "~x.json" }));
}
// The framework's JSON writer escapes a character outside the Basic Multilingual Plane as two
// surrogate halves, which its reader left apart: the name read back was another one, so the
// saved entry did not become current and a second save was refused as another preset's file.
TEST_F (PresetSaving, NamesOutsideTheBasicPlaneRoundTrip)
{
    using presettest::utf8;
    const auto mic = utf8 ("Mic \xf0\x9f\x8e\xa4");
    ASSERT_TRUE (store.saveUserPreset (mic));
    EXPECT_TRUE (folder().getChildFile (mic + ".json").existsAsFile());
    ASSERT_GE (indexOf (mic), 0);
    EXPECT_EQ (store.current, indexOf (mic));
    EXPECT_TRUE (store.saveUserPreset (mic)) << store.lastError;
    EXPECT_EQ (countNamed (mic), 1);

    // Favourites keep it whole too, in this store and in the next one.
    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf (mic)]));
    const auto drum = utf8 ("Drum \xf0\x9f\xa5\x81 \xe2\x80\x94 \xf0\x9f\x98\x80");
    ASSERT_TRUE (store.renameUserPreset (indexOf (mic), drum));
    EXPECT_EQ (store.favourites, juce::StringArray ({ drum }));
    EXPECT_EQ (store.current, indexOf (drum));

    PresetStore other (processor.parameters);
    other.ensureLoaded();
    EXPECT_EQ (other.favourites, juce::StringArray ({ drum }));
    other.favouritesOnly = true;
    other.refilter();
    ASSERT_EQ (other.filtered.size(), 1);
    EXPECT_EQ (other.entries[other.filtered[0]].name, drum);
}

// A file name may have 255 bytes here. The checked write's temporary file was named after the
// target and passed that limit from about 119 two-byte characters, although the final name fitted
// (and the alert blamed the folder's permissions); longer names are cut by whole characters.
TEST_F (PresetSaving, LongNamesInAnyScriptFitTheFileNameLimit)
{
    using presettest::utf8;
    const auto repeated = [] (const char* character, int times) { return juce::String::repeatedString (utf8 (character), times); };
    for (const auto& name : { repeated ("\xc3\xa9", 119), repeated ("\xd0\xb6", 128), repeated ("\xe9\x9f\xb3", 79),
                              repeated ("\xe9\x9f\xb3", 128), repeated ("\xf0\x9f\x8e\xa4", 100),
                              "Lead " + repeated ("\xe9\x9f\xb3", 90), juce::String::repeatedString ("x", 300) })
    {
        SCOPED_TRACE (name.length());
        ASSERT_TRUE (store.saveUserPreset (name)) << store.lastError;
        ASSERT_EQ (store.current, indexOf (name));
        const auto file = store.entries[store.current].file;
        EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_TRUE (name.startsWith (file.getFileNameWithoutExtension()));
        EXPECT_EQ (presets::readJsonFile (file)["name"].toString(), name);
        EXPECT_TRUE (folder().findChildFiles (juce::File::findFiles, false, ".*").isEmpty()); // no temporary file left
        ASSERT_TRUE (store.deleteUserPreset (store.current));
    }

    // Two names that differ only beyond the cut share a file: the second is refused for what it
    // is, not as a failed write.
    ASSERT_TRUE (store.saveUserPreset (repeated ("\xe9\x9f\xb3", 100) + "A"));
    EXPECT_FALSE (store.saveUserPreset (repeated ("\xe9\x9f\xb3", 100) + "B"));
    EXPECT_TRUE (store.lastError.contains ("already holds another preset"));
    EXPECT_FALSE (store.lastFailureIsWrite);
}

using PresetRenaming = StoreFixture;

TEST_F (PresetRenaming, RenameAndDeleteCases)
{
    ASSERT_TRUE (store.saveUserPreset ("Loud"));
    ASSERT_TRUE (store.saveUserPreset ("Other"));
    const auto otherText = folder().getChildFile ("Other.json").loadFileAsString();
    const auto tapeText = folder().getChildFile ("Loud.json").loadFileAsString();

    // The same name with blanks around it is no change.
    EXPECT_FALSE (store.renameUserPreset (indexOf ("Loud"), "  Loud  "));
    // Empty names, factory entries and indices outside the list are refused.
    EXPECT_FALSE (store.renameUserPreset (indexOf ("Loud"), "   "));
    EXPECT_FALSE (store.renameUserPreset (indexOf ("Kick"), "My Kick"));
    EXPECT_FALSE (store.renameUserPreset (store.entries.size(), "X"));
    // Onto another preset's file: refused, both kept as they were.
    EXPECT_FALSE (store.renameUserPreset (indexOf ("Loud"), "Other"));
    EXPECT_FALSE (store.renameUserPreset (indexOf ("Loud"), "favorites"));
    EXPECT_EQ (folder().getChildFile ("Other.json").loadFileAsString(), otherText);
    EXPECT_EQ (folder().getChildFile ("Loud.json").loadFileAsString(), tapeText);

    // A change of letter case on this case-sensitive file system writes the new file and
    // removes the old one: one file, one entry.
    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf ("Loud")]));
    store.loadPreset (indexOf ("Loud"));
    int changes = 0;
    store.onChange = [&] { ++changes; };
    ASSERT_TRUE (store.renameUserPreset (indexOf ("Loud"), " loud "));
    EXPECT_EQ (folderFiles(), juce::StringArray ({ "favorites.json", "loud.json", "Other.json" }));
    EXPECT_EQ (readJson (folder().getChildFile ("loud.json"))["name"].toString(), "loud");
    EXPECT_EQ (countNamed ("loud") + countNamed ("Loud"), 1);
    EXPECT_EQ (store.current, indexOf ("loud"));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (store.favourites, juce::StringArray ({ "loud" }));

    // Renaming keeps every other member of the file.
    const auto renamed = readJson (folder().getChildFile ("loud.json"));
    EXPECT_EQ (renamed["params"].getDynamicObject()->getProperties().size(), 411);

    // Deleting the current preset clears the current entry and its favourite.
    EXPECT_FALSE (store.deleteUserPreset (indexOf ("Kick")));
    ASSERT_TRUE (store.deleteUserPreset (store.current));
    EXPECT_EQ (store.current, -1);
    EXPECT_TRUE (store.favourites.isEmpty());
    EXPECT_EQ (indexOf ("loud"), -1);
    EXPECT_EQ (folderFiles(), juce::StringArray ({ "favorites.json", "Other.json" }));
    EXPECT_EQ (readJson (PresetStore::favouritesFile())["favorites"].size(), 0);
}

using Favourites = StoreFixture;

// Two editors' stores: each change re-reads the file and applies only itself.
TEST_F (Favourites, TwoStoresKeepEachOthersChanges)
{
    TarnelCompressorProcessor second;
    PresetStore other (second.parameters);
    store.ensureLoaded();
    other.ensureLoaded();

    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf ("Kick")]));
    ASSERT_TRUE (other.toggleFavourite (other.entries[indexOf ("Snare")]));
    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf ("Lead Vocal")]));

    juce::StringArray onDisk;
    const auto root = readJson (PresetStore::favouritesFile());
    for (const auto& v : *root["favorites"].getArray())
        onDisk.add (v.toString());
    EXPECT_EQ (onDisk, juce::StringArray ({ "Kick", "Snare", "Lead Vocal" }));
    EXPECT_EQ (store.favourites, onDisk);

    // Removing in one store leaves the other's additions.
    ASSERT_TRUE (other.toggleFavourite (other.entries[indexOf ("Snare")]));
    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf ("Kick")]));
    EXPECT_EQ (store.favourites, juce::StringArray ({ "Lead Vocal" }));
}

TEST_F (Favourites, AnUnreadableFileIsKeptAsideAndAFailedWriteIsReported)
{
    writeFile ("favorites.json", "{\"favorites\": [\"Kick\", ");
    store.ensureLoaded();
    EXPECT_TRUE (store.favourites.isEmpty());
    EXPECT_TRUE (PresetStore::favouritesFile().existsAsFile()); // reading alone moves nothing

    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf ("Snare")]));
    const auto aside = folder().getChildFile ("favorites.json.unreadable");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), "{\"favorites\": [\"Kick\", ");
    EXPECT_EQ (store.favourites, juce::StringArray ({ "Snare" }));

    // A second unreadable file does not replace the first one set aside.
    PresetStore::favouritesFile().replaceWithText ("[]");
    ASSERT_TRUE (store.toggleFavourite (store.entries[indexOf ("Kick")]));
    EXPECT_EQ (aside.loadFileAsString(), "{\"favorites\": [\"Kick\", ");
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*.unreadable").size(), 2);

    // A favourites "file" that cannot be replaced: false, and the list stays as it was.
    PresetStore::favouritesFile().deleteFile();
    ASSERT_TRUE (PresetStore::favouritesFile().createDirectory());
    ASSERT_TRUE (PresetStore::favouritesFile().getChildFile ("inside").replaceWithText ("x"));
    const auto before = store.favourites;
    EXPECT_FALSE (store.toggleFavourite (store.entries[indexOf ("Lead Vocal")]));
    EXPECT_EQ (store.favourites, before);
    EXPECT_TRUE (store.lastError.isNotEmpty());
}
