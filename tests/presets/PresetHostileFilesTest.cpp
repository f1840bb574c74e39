// What another local process can put into the presets folder: FIFOs and links to devices in the
// place of preset files and of the favourites file, bytes that are not UTF-8, files and objects
// beyond the caps, and a favourites file that another instance keeps replacing.
#include "PresetTestSupport.h"

#include "platform/BoundedTextFile.h"
#include "presets/PresetFileIO.h"
#include "support/HostileFiles.h"

#include <atomic>
#include <fstream>
#include <thread>

using presettest::StoreFixture;

namespace
{
juce::StringArray userNames (const PresetStore& store)
{
    juce::StringArray names;
    for (const auto& e : store.entries)
        if (e.isUser)
            names.add (e.name);
    names.sort (false);
    return names;
}

// A valid preset file of exactly the given size: a note padded with blanks.
std::string presetOfSize (const char* name, size_t bytes)
{
    std::string text = std::string ("{\"name\": \"") + name + "\", \"note\": \"\", \"params\": {\"ratio\": 0.5}}";
    text.insert (text.find ("\"\", \"params\"") + 1, bytes - text.size(), ' ');
    return text;
}

// A preset whose "params" object has the given number of members.
std::string presetWithMembers (const char* name, int members)
{
    std::string text = std::string ("{\"name\": \"") + name + "\", \"params\": {\"ratio\": 0.5";
    for (int i = 1; i < members; ++i)
        text += ", \"x" + std::to_string (i) + "\": 0";
    return text + "}}";
}
} // namespace

using PresetHostileFiles = StoreFixture;

// A FIFO among the presets blocked the scan (the host's message thread) for good; a link to
// /dev/zero or /dev/urandom read gigabytes until the host crashed. Neither is a preset, and
// neither is a name a save may take over.
TEST_F (PresetHostileFiles, FifosDevicesAndNonUtf8FilesAreNotListed)
{
    writeFile ("Good.json", R"({"name": "Good", "params": {"ratio": 0.5}})");
    ASSERT_TRUE (hostile::makeFifo (folder().getChildFile ("Fifo.json")));
    ASSERT_TRUE (hostile::makeLink (folder().getChildFile ("Zero.json"), "/dev/zero"));
    ASSERT_TRUE (hostile::makeLink (folder().getChildFile ("Random.json"), "/dev/urandom"));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Cut.json"), "{\"name\": \"Cut\", \"params\": {}}\xe2\x82"));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Overlong.json"), "{\"name\": \"Overlong \xc0\xaf\", \"params\": {}}"));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Marked.json"), "\xef\xbb\xbf{\"name\": \"Marked\", \"params\": {}}"));
    const auto fifo = folder().getChildFile ("Fifo.json");

    const auto scan = [&] { store.ensureLoaded(); };
    ASSERT_TRUE (hostile::finishesWithin (10000, scan, fifo));
    EXPECT_EQ (userNames (store), juce::StringArray ({ "Good", "Marked" }));

    // A save onto such a name is refused as another preset's file, and leaves it in place.
    bool saved = true;
    const auto save = [&] { saved = store.saveUserPreset ("Fifo"); };
    ASSERT_TRUE (hostile::finishesWithin (10000, save, fifo));
    EXPECT_FALSE (saved);
    EXPECT_TRUE (store.lastError.contains ("Fifo.json"));
    EXPECT_FALSE (store.lastFailureIsWrite);

    // A listed file that has become a FIFO since is not loaded.
    const int good = indexOf ("Good");
    ASSERT_TRUE (hostile::makeFifo (folder().getChildFile ("Good.json")));
    bool loaded = true;
    const auto load = [&] { loaded = store.loadPreset (good); };
    ASSERT_TRUE (hostile::finishesWithin (10000, load, folder().getChildFile ("Good.json")));
    EXPECT_FALSE (loaded);
}

// A preset file is read up to 1 MiB, and none of its objects may have more than 1024 members:
// the framework's parser adds members with a linear search, and a file of 300,000 keys took
// half a minute to scan and as long again to load, on the host's message thread.
TEST_F (PresetHostileFiles, FilesAndObjectsBeyondTheCapsAreNotListed)
{
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("At Cap.json"), presetOfSize ("At Cap", presets::maxPresetFileBytes)));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Over Cap.json"), presetOfSize ("Over Cap", presets::maxPresetFileBytes + 1)));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Members.json"), presetWithMembers ("Members", presets::maxPresetObjectMembers)));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Too Many.json"), presetWithMembers ("Too Many", presets::maxPresetObjectMembers + 1)));
    ASSERT_TRUE (hostile::writeBytes (folder().getChildFile ("Flood.json"), presetWithMembers ("Flood", 60000)));
    ASSERT_LT (folder().getChildFile ("Flood.json").getSize(), (juce::int64) presets::maxPresetFileBytes);

    store.ensureLoaded();
    EXPECT_EQ (userNames (store), juce::StringArray ({ "At Cap", "Members" }));

    // What is listed loads; its unknown members are skipped.
    ASSERT_TRUE (store.loadPreset (indexOf ("Members")));
    EXPECT_NEAR (normalised ("ratio"), 0.5f, 0.01f);
}

// A FIFO or a device in the place of the favourites file: no favourites, and the next change
// sets it aside as unreadable instead of hanging or reading for ever.
TEST_F (PresetHostileFiles, AFavouritesFifoOrDeviceIsSetAside)
{
    for (const char* kind : { "fifo", "/dev/zero" })
    {
        SCOPED_TRACE (kind);
        const auto file = PresetStore::favouritesFile();
        ASSERT_TRUE (juce::String (kind) == "fifo" ? hostile::makeFifo (file) : hostile::makeLink (file, kind));

        PresetStore other (processor.parameters);
        const auto scan = [&] { other.ensureLoaded(); };
        ASSERT_TRUE (hostile::finishesWithin (10000, scan, file));
        EXPECT_TRUE (other.favourites.isEmpty());

        bool toggled = false;
        const auto toggle = [&] { toggled = other.toggleFavourite (other.entries[indexOf ("Kick")]); };
        ASSERT_TRUE (hostile::finishesWithin (10000, toggle, file));
        EXPECT_TRUE (toggled);
        EXPECT_EQ (other.favourites, juce::StringArray ({ "Kick" }));
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (tnl::platform::readBoundedTextFile (file, 1000).status, tnl::platform::TextFileStatus::read);

        const auto aside = folder().findChildFiles (juce::File::findFiles, false, "favorites.json*.unreadable");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_NE (tnl::platform::readBoundedTextFile (aside[0], 1000).status, tnl::platform::TextFileStatus::read);
        aside[0].deleteFile();
        file.deleteFile();
    }
}

// Another instance replaces the favourites file (a whole new file moved over it) while this
// one reads it: the read is of one file, so it is never taken for a truncated, unreadable one.
// Before, 3,000 toggles against one such writer set 143 good files aside.
TEST_F (PresetHostileFiles, AFavouritesFileReplacedWhileItIsReadIsNeverSetAside)
{
    store.ensureLoaded();
    folder().createDirectory();
    const auto file = PresetStore::favouritesFile();

    std::string longList = "{\"favorites\": [\"Kick\"";
    for (int i = 0; i < 800; ++i)
        longList += ", \"Another instance's favourite " + std::to_string (i) + "\"";
    longList += "]}";
    const std::string shortList = "{\"favorites\": [\"Snare\"]}";

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        const auto temporary = folder().getChildFile (".other-instance.tmp").getFullPathName().toStdString();
        for (int i = 0; ! stop.load(); ++i)
        {
            {
                std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
                out << (i % 2 == 0 ? longList : shortList);
            }
            std::rename (temporary.c_str(), file.getFullPathName().toRawUTF8());
        }
    });

    int failed = 0;
    for (int i = 0; i < 600; ++i)
        failed += store.toggleFavourite (store.entries[i % 100]) ? 0 : 1;
    stop.store (true);
    writer.join();

    EXPECT_EQ (failed, 0) << store.lastError;
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*.unreadable").size(), 0);
}
