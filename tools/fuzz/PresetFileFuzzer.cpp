// libFuzzer target over the preset store's files: the input is the content of one user preset
// file and of "favorites.json". The store lists the presets folder, loads the preset when it is
// listed (one undo step on one long-lived processor) and reads the favourites; afterwards every
// parameter must hold a finite normalised value with no bulk apply left open.
// With KV5R_FUZZ_WRITE_SEEDS=<folder> set, start-up first writes saved presets there.
#include "FuzzSupport.h"

#include "presets/PresetStore.h"

namespace
{
constexpr const char* fuzzer = "preset file fuzzer";

PresetStore& store()
{
    static auto* s = new PresetStore (kv5rfuzz::processor().parameters); // never destroyed
    return *s;
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    auto& s = store();
    juce::Random random (1);
    for (auto* q : kv5rfuzz::processor().getParameters())
        q->setValueNotifyingHost (random.nextFloat());

    const juce::String name = juce::String::fromUTF8 ("Seed \xe2\x80\x94 Mic \xf0\x9f\x8e\xa4");
    if (s.saveUserPreset (name))
        PresetStore::presetFileFor (name).copyFileTo (folder.getChildFile ("saved-preset.json"));
    s.toggleFavourite (s.entries[0]);
    s.toggleFavourite (s.entries[s.current]);
    PresetStore::favouritesFile().copyFileTo (folder.getChildFile ("favorites.json"));
    // A file from before lanes: rails only.
    folder.getChildFile ("rails-only.json").replaceWithText (R"({"name": "Old", "circuit": 3, "params": {"slotRail_s2": 0.5, "ratio": 0.2}})");

    for (const auto& f : PresetStore::presetsFolder().findChildFiles (juce::File::findFiles, false, "*"))
        f.deleteFile();
    s.rescan();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kv5rfuzz::initialise();
    PresetStore::presetsFolder().createDirectory();
    store().ensureLoaded();
    if (const char* seeds = std::getenv ("KV5R_FUZZ_WRITE_SEEDS"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seeds)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& s = store();
    const auto folder = PresetStore::presetsFolder();
    if (! folder.getChildFile ("Fuzz.json").replaceWithData (data, size) || ! PresetStore::favouritesFile().replaceWithData (data, size))
        kv5rfuzz::fail (fuzzer, "cannot write the input files");

    s.rescan();
    for (int i = 0; i < s.entries.size(); ++i)
        if (s.entries.getReference (i).isUser)
            s.loadPreset (i);
    kv5rfuzz::checkParameters (kv5rfuzz::processor(), fuzzer);

    s.loadFavourites();
    return 0;
}
