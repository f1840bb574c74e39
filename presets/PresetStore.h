#pragma once

// The editor's preset list: the factory singles and chains compiled into the plug-in and the
// user's own presets (JSON files in the presets folder), with filters, a sorted view, the
// current entry and the favourite names. One store per editor, message thread only.

#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct PresetEntry
{
    juce::String name;
    juce::String note;
    int circuit = 0;
    int instrument = 5;
    uint32_t goals = 0;
    float grLo = 0.0f, grHi = 0.0f; // suggested gain-reduction range, dB
    bool partial = false;
    bool isUser = false;
    int factoryIndex = -1;
    int chainIndex = -1;
    juce::File file; // user presets only
};

class PresetStore
{
public:
    explicit PresetStore (juce::AudioProcessorValueTreeState& parameterTree);
    ~PresetStore();

    // Filters; the browser writes them and then calls refilter.
    int circuitFilter = -1;    // circuit 0..8, -1 any
    int instrumentFilter = -1; // instrument 0..5, -1 any
    int goalFilter = -1;       // goal bit 0..6, -1 any
    bool userOnly = false;
    bool favouritesOnly = false;
    juce::String searchText;
    // Called after a load, a save and a rename of the current entry.
    std::function<void()> onChange;
    juce::StringArray favourites;
    bool loaded = false;
    juce::AudioProcessorValueTreeState& parameters;
    juce::Array<PresetEntry> entries;
    juce::Array<int> filtered;
    int current = -1;
    // Why the last failed save, rename, delete or favourite change failed (for the user).
    juce::String lastError;
    // Whether that failure was the folder or the file refusing the write (not the name).
    bool lastFailureIsWrite = false;

    //==========================================================================================
    // Reads the favourites and the user files once, on first use.
    void ensureLoaded();
    // Rebuilds the entries (factory, then user files once loaded) and refilters.
    void rescan();
    // Rebuilds the filtered, name-sorted view.
    void refilter();
    // Loads the next (+1) or previous (-1) listed entry, wrapping.
    void step (int delta);
    // Adds or removes the entry's name; false (and lastError) when the favourites file could
    // not be updated, in which case favourites are unchanged.
    bool toggleFavourite (const PresetEntry& entry);

    //==========================================================================================
    // Applies an entry as one undo step and makes it current. False, with nothing changed,
    // for an index outside the entries or a user file that cannot be read.
    bool loadPreset (int index);
    // Sets one parameter from a plain value (clamped to its range), inside a change gesture.
    void setParameterValue (const juce::String& parameterId, float plainValue);
    // Every preset parameter of all ten slots and of the chain back to its default.
    void resetChainToDefaults();
    void applyFactorySingle (const presets::FactoryPreset& row);
    void applyFactoryChain (const presets::FactoryChainPreset& row);

    bool saveUserPreset (const juce::String& name);
    bool renameUserPreset (int index, const juce::String& newName);
    bool deleteUserPreset (int index);
    // Reads the favourites file (missing or unreadable: no favourites). Every change goes
    // through updateFavouritesFile, which starts from what is on disk.
    void loadFavourites();

    // Documents / "Brovane" / "KV-5R Presets".
    static juce::File presetsFolder();
    static bool isFavoritesFile (const juce::File& file);
    static juce::File favouritesFile();
    // The file a preset of this name is saved to: a direct child of the presets folder named
    // by the legal file name; an invalid file when the name gives no usable, visible name.
    static juce::File presetFileFor (const juce::String& name);

    // The ids presets cover.
    static const juce::StringArray& presetSlotIds();     // 30 per-slot base ids
    static const juce::StringArray& chainParameterIds(); // 81 chain ids

private:
    juce::var buildUserPresetObject() const;
    void applyUserParams (const juce::var& params);
    // Re-reads the favourites file, applies one change and writes it back.
    bool updateFavouritesFile (const std::function<void (juce::StringArray&)>& change);
    juce::RangedAudioParameter* findParameter (const juce::String& id) const;
    void resetParameter (const juce::String& id);

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
