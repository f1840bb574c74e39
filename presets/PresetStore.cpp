// The preset list: building the entries, filtering and sorting, stepping and favourites.
#include "PresetStore.h"

#include "PresetFileIO.h"

#include <cmath>

namespace
{
// An integer property of a user file, or the fallback when it is missing, not a number or
// outside the int range (a plain cast would be undefined there).
int intProperty (const juce::var& object, const char* key, int fallback)
{
    const auto value = object.getProperty (key, {});
    // Only real numbers count: a number written as a string, such as "3", or a boolean gives the
    // fallback.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return fallback;
    const double d = (double) value;
    if (! std::isfinite (d) || d < (double) std::numeric_limits<int>::min() || d > (double) std::numeric_limits<int>::max())
        return fallback;
    // The cast drops the fraction, so 2.9 becomes 2 and -0.5 becomes 0.
    return (int) d;
}

float floatProperty (const juce::var& object, const char* key)
{
    const auto value = object.getProperty (key, {});
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return 0.0f;
    const double d = (double) value;
    // The bound lies below the largest float (about 3.4e38), so the narrowing cast stays defined;
    // anything beyond it reads as 0.
    return std::isfinite (d) && std::abs (d) < 1.0e30 ? (float) d : 0.0f;
}

// The fields a factory single and a factory chain row share.
template <typename Row>
PresetEntry factoryEntry (const Row& row, int circuit)
{
    PresetEntry e;
    e.name = juce::String::fromUTF8 (row.name);
    e.note = juce::String::fromUTF8 (row.note);
    e.circuit = circuit;
    e.instrument = row.instrument;
    e.goals = row.goals;
    e.grLo = row.grLo;
    e.grHi = row.grHi;
    return e;
}

// Orders indices by the names they point to, so the view can be sorted while the entries stay
// where they are.
struct NameOrder
{
    const juce::Array<PresetEntry>& entries;
    int compareElements (int a, int b) const
    {
        return entries.getReference (a).name.toUpperCase().compare (entries.getReference (b).name.toUpperCase());
    }
};
} // namespace

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
{
    // With loaded still false this lists the factory entries only; no user file is read until
    // ensureLoaded runs.
    rescan();
}

PresetStore::~PresetStore() = default;

void PresetStore::ensureLoaded()
{
    if (loaded)
        return;
    // Set before the rescan, which reads user files only when it is true. The favourites come
    // first too, because the refilter at the end of the rescan may filter by them.
    loaded = true;
    loadFavourites();
    rescan();
}

void PresetStore::rescan()
{
    // Factory entries are added first and in table order, so their indices survive a rescan; a
    // user entry's index can move when files come or go.
    entries.clearQuick();

    const auto& singles = presets::factorySingles();
    for (int i = 0; i < presets::numFactorySingles; ++i)
    {
        const auto& row = singles[(size_t) i];
        auto e = factoryEntry (row, row.circuit);
        e.partial = row.partial;
        e.factoryIndex = i;
        entries.add (e);
    }

    const auto& chains = presets::factoryChains();
    for (int j = 0; j < presets::numFactoryChains; ++j)
    {
        const auto& row = chains[(size_t) j];
        // A chain is listed under the circuit of its first slot, so the circuit filter ignores the
        // other slots.
        auto e = factoryEntry (row, row.slots[0].circuit);
        e.chainIndex = j;
        entries.add (e);
    }

    if (loaded)
    {
        // Hidden files (temporary files of a write in progress, names made of dots) are not presets.
        for (const auto& file : presetsFolder().findChildFiles (juce::File::findFiles, false, "*.json"))
        {
            if (isFavoritesFile (file) || file.isHidden() || file.getFileName().startsWithChar ('.'))
                continue;
            const auto root = presets::readJsonFile (file);
            if (! root.getDynamicObject() || root.isArray())
                continue;

            PresetEntry e;
            e.name = root.hasProperty ("name") ? root["name"].toString() : file.getFileNameWithoutExtension();
            e.note = root.hasProperty ("note") ? root["note"].toString() : juce::String ("User preset");
            e.circuit = intProperty (root, "circuit", 0);
            e.instrument = intProperty (root, "instrument", 5);
            // A negative number keeps its bit pattern: -1 sets all 32 goal bits.
            e.goals = (uint32_t) intProperty (root, "goals", 0);
            e.grLo = floatProperty (root, "grLo");
            e.grHi = floatProperty (root, "grHi");
            e.isUser = true;
            e.file = file;
            entries.add (e);
        }
    }

    // The old view holds indices into the list just cleared, so it must be rebuilt before anyone
    // reads it.
    refilter();
}

void PresetStore::refilter()
{
    filtered.clearQuick();
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries.getReference (i);
        if (circuitFilter >= 0 && e.circuit != circuitFilter)
            continue;
        if (instrumentFilter >= 0 && e.instrument != instrumentFilter)
            continue;
        // Bit 3 tests mask 8. Shifting by 32 or more is undefined, so a filter above 31 is caught
        // first and matches nothing.
        if (goalFilter >= 0 && (goalFilter > 31 || (e.goals & (1u << goalFilter)) == 0))
            continue;
        if (userOnly && ! e.isUser)
            continue;
        // Favourites are kept by name, so entries sharing a name are favourites together.
        if (favouritesOnly && ! favourites.contains (e.name))
            continue;
        if (searchText.isNotEmpty() && ! e.name.containsIgnoreCase (searchText) && ! e.note.containsIgnoreCase (searchText))
            continue;
        filtered.add (i);
    }

    NameOrder order { entries };
    // Entries whose names differ only in case compare equal and may come out in either order.
    filtered.sort (order, false);
}

void PresetStore::step (int delta)
{
    ensureLoaded();
    const int n = filtered.size();
    if (n == 0)
        return;

    const int p = filtered.indexOf (current);
    // The double modulo keeps the result in 0..n-1 for large negative steps: with n = 5, p = 0 and
    // delta = -7, -2 % 5 is -2, which becomes 3. When the filters hide the current entry, a
    // forward step starts at the first one listed and any other at the last.
    const int target = p >= 0 ? ((n + p + delta) % n + n) % n : (delta <= 0 ? n - 1 : 0);
    loadPreset (filtered[target]);
}

bool PresetStore::toggleFavourite (const PresetEntry& entry)
{
    ensureLoaded();
    const auto name = entry.name;
    const bool wasFavourite = favourites.contains (name);
    return updateFavouritesFile ([&] (juce::StringArray& list) {
        // The in-memory list decides the direction: the user toggles what the browser shows.
        if (wasFavourite)
            list.removeString (name);
        else
        {
            // The list comes from disk and may already hold the name although memory does not;
            // removing it first keeps it there once.
            list.removeString (name);
            list.add (name);
        }
    });
}
