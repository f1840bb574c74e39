// User preset files and the favourites file: the presets folder, saving, renaming, deleting.
// Every write goes through a checked temporary file, so a failed write never damages a file.
#include "PresetStore.h"

#include "PresetFileIO.h"
#include "platform/BoundedTextFile.h"
#include "processor/ParameterIds.h"

namespace
{
// The favourite names in a parsed favourites file; false when the file holds something else.
bool favouritesFromJson (const juce::var& root, juce::StringArray& names)
{
    const auto list = root.getProperty ("favorites", {});
    if (root.getDynamicObject() == nullptr || ! list.isArray())
        return false;
    for (const auto& item : *list.getArray())
        names.add (item.toString());
    return true;
}

enum class FavouritesOnDisk
{
    none,       // no file, or an empty one
    read,       // names holds the file's list
    unreadable, // two reads of one unchanged file found no list
    unsettled   // the file kept changing between reads
};

// Reads the favourites file. Another instance may replace the file at any time, or a writer that
// is not ours may be rewriting it in place: a read that finds no list counts only when a second
// read of the very same file (device, inode, size and time unchanged) agrees.
FavouritesOnDisk readFavouritesFile (const juce::File& file, juce::StringArray& names, tnl::platform::FileIdentity& unreadable)
{
    std::optional<tnl::platform::FileIdentity> failedBefore;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto read = tnl::platform::readBoundedTextFile (file, presets::maxPresetFileBytes);
        // A folder is never set aside; writing the list over it then fails.
        if (read.status == tnl::platform::TextFileStatus::missing || file.isDirectory())
            return FavouritesOnDisk::none;

        names.clear();
        if (read.ok() && read.text.trim().isEmpty())
            return FavouritesOnDisk::none;
        if (read.ok() && favouritesFromJson (presets::parseJsonGuarded (read.text), names))
            return FavouritesOnDisk::read;

        if (failedBefore == read.identity)
        {
            unreadable = read.identity;
            return FavouritesOnDisk::unreadable;
        }
        failedBefore = read.identity;
    }
    return FavouritesOnDisk::unsettled;
}

// Moves an unreadable favourites file aside as "favorites.json.unreadable" (or a numbered
// sibling). Another instance may have put a good file in place since it was found unreadable:
// when the file moved is another than that one and holds favourites, names takes them and the
// copy set aside goes, so no list is ever lost.
bool setUnreadableFavouritesAside (const juce::File& file, const tnl::platform::FileIdentity& unreadable, juce::StringArray& names)
{
    auto aside = file.getSiblingFile ("favorites.json.unreadable");
    if (aside.exists())
        aside = aside.getNonexistentSibling (false);
    if (! file.moveFileTo (aside))
        return false;

    const auto moved = tnl::platform::fileIdentity (aside);
    if (moved.has_value() && (moved->device != unreadable.device || moved->inode != unreadable.inode))
    {
        juce::StringArray carried;
        tnl::platform::FileIdentity ignored;
        if (readFavouritesFile (aside, carried, ignored) == FavouritesOnDisk::read)
        {
            names = carried;
            aside.deleteFile();
        }
    }
    return true;
}

juce::String favouritesJson (const juce::StringArray& names)
{
    juce::Array<juce::var> list;
    for (const auto& name : names)
        list.add (name);
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("favorites", list);
    return presets::toSingleLineJson (juce::var (object.release()));
}
} // namespace

juce::File PresetStore::presetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brovane").getChildFile ("KV-5R Presets");
}

bool PresetStore::isFavoritesFile (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase ("favorites.json");
}

juce::File PresetStore::favouritesFile()
{
    return presetsFolder().getChildFile ("favorites.json");
}

juce::File PresetStore::presetFileFor (const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name);
#if ! JUCE_WINDOWS
    // Here a file name may have 255 bytes, not 255 characters: a name in a script of two- or
    // three-byte characters loses whole characters at its end until it fits with ".json".
    constexpr int maxFileNameBytes = 255;
    while ((int) legal.getNumBytesAsUTF8() + 5 > maxFileNameBytes)
        legal = legal.dropLastCharacters (1);
#endif
    // Names of only removed characters and names beginning with a dot would make hidden files.
    if (legal.trim().isEmpty() || legal.startsWithChar ('.'))
        return {};

    // Built by hand: the framework takes a child name beginning with "~" as an absolute path.
    const auto folder = presetsFolder();
    const juce::File target (folder.getFullPathName() + juce::File::getSeparatorString() + legal + ".json");
    if (target.getParentDirectory() != folder || target.getFileName() != legal + ".json")
        return {};
    return target;
}

juce::var PresetStore::buildUserPresetObject() const
{
    auto params = std::make_unique<juce::DynamicObject>();
    auto put = [&] (const juce::String& id) {
        if (auto* p = findParameter (id))
            params->setProperty (id, (double) p->getValue());
    };
    for (const auto& id : presetSlotIds())
        for (int slot = 0; slot < ParameterCounts::slots; ++slot)
            put (slotParameterId (id, slot));
    for (int slot = 0; slot < ParameterCounts::slots; ++slot)
    {
        put (slotParameterId ("slotRail", slot));
        put (slotParameterId ("slotBypass", slot));
        put (slotParameterId ("slotLane", slot));
    }
    for (const auto& id : chainParameterIds())
        put (id);

    int circuit = 0;
    if (auto* p = findParameter ("circuitType"))
        circuit = juce::roundToInt (p->convertFrom0to1 (p->getValue()));

    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("name", juce::String()); // filled by the caller, kept first
    object->setProperty ("note", "User preset");
    object->setProperty ("circuit", circuit);
    object->setProperty ("instrument", 5);
    object->setProperty ("goals", 0);
    object->setProperty ("params", juce::var (params.release()));
    return juce::var (object.release());
}

bool PresetStore::saveUserPreset (const juce::String& name)
{
    ensureLoaded();
    lastError.clear();
    lastFailureIsWrite = false;

    const auto target = presetFileFor (name);
    if (target == juce::File() || isFavoritesFile (target))
    {
        lastError = "\"" + name + "\" cannot be used as a preset name.";
        return false;
    }

    // A different preset whose name maps to the same file is never replaced silently.
    if (target.existsAsFile())
    {
        const auto existing = presets::readJsonFile (target);
        if (existing.getDynamicObject() == nullptr || existing["name"].toString() != name)
        {
            lastError = "The file " + target.getFileName() + " already holds another preset.";
            return false;
        }
    }

    if (! presetsFolder().createDirectory())
    {
        lastError = "KV-5R could not create " + presetsFolder().getFullPathName() + ".";
        lastFailureIsWrite = true;
        return false;
    }

    auto object = buildUserPresetObject();
    object.getDynamicObject()->setProperty ("name", name);
    if (! presets::replaceWithTextChecked (target, presets::toSingleLineJson (object)))
    {
        lastError = "KV-5R could not write to " + presetsFolder().getFullPathName() + ".";
        lastFailureIsWrite = true;
        return false;
    }

    rescan();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference (i).isUser && entries.getReference (i).name == name)
            current = i;
    if (onChange)
        onChange();
    return true;
}

bool PresetStore::renameUserPreset (int index, const juce::String& newName)
{
    lastError.clear();
    const auto trimmed = newName.trim();
    if (index < 0 || index >= entries.size())
        return false;
    const auto entry = entries[index];
    if (! entry.isUser || trimmed.isEmpty() || trimmed == entry.name)
        return false;

    auto root = presets::readJsonFile (entry.file);
    if (root.getDynamicObject() == nullptr)
        return false;
    root.getDynamicObject()->setProperty ("name", trimmed);

    const auto target = presetFileFor (trimmed);
    if (target == juce::File() || isFavoritesFile (target))
        return false;
    // Paths compare as the platform does: a change of letter case on a case-sensitive file
    // system names another file, which is written before the old one goes.
    const bool sameFile = target == entry.file;
    if (! sameFile && target.exists())
        return false;
    if (! presets::replaceWithTextChecked (target, presets::toSingleLineJson (root)))
    {
        lastError = "KV-5R could not write to " + presetsFolder().getFullPathName() + ".";
        return false;
    }
    if (! sameFile)
        entry.file.deleteFile();

    const auto oldName = entry.name;
    if (favourites.contains (oldName))
        updateFavouritesFile ([&] (juce::StringArray& list) {
            if (list.contains (oldName))
            {
                list.removeString (oldName);
                list.add (trimmed);
            }
        });

    const int remembered = current;
    rescan();
    refilter();
    if (remembered == index)
    {
        for (int i = 0; i < entries.size(); ++i)
        {
            if (entries.getReference (i).isUser && entries.getReference (i).name == trimmed)
            {
                current = i;
                if (onChange)
                    onChange();
            }
        }
    }
    return true;
}

bool PresetStore::deleteUserPreset (int index)
{
    lastError.clear();
    if (index < 0 || index >= entries.size() || ! entries.getReference (index).isUser)
        return false;
    const auto entry = entries[index];
    if (! entry.file.deleteFile())
    {
        lastError = "KV-5R could not delete " + entry.file.getFullPathName() + ".";
        return false;
    }

    updateFavouritesFile ([&] (juce::StringArray& list) { list.removeString (entry.name); });
    if (index == current)
        current = -1;
    rescan();
    refilter();
    return true;
}

void PresetStore::loadFavourites()
{
    favourites.clear();
    juce::StringArray names;
    tnl::platform::FileIdentity unreadable;
    if (readFavouritesFile (favouritesFile(), names, unreadable) == FavouritesOnDisk::read)
        favourites = names;
}

bool PresetStore::updateFavouritesFile (const std::function<void (juce::StringArray&)>& change)
{
    const auto file = favouritesFile();
    juce::StringArray list;

    // Another editor may have changed the file since it was read: start from what is on disk.
    tnl::platform::FileIdentity unreadable;
    switch (readFavouritesFile (file, list, unreadable))
    {
        case FavouritesOnDisk::none:
        case FavouritesOnDisk::read: break;
        case FavouritesOnDisk::unsettled:
            lastError = "KV-5R could not read " + file.getFullPathName() + ": it kept changing while it was read.";
            return false;
        case FavouritesOnDisk::unreadable:
            // Kept aside instead of being overwritten with a fresh list.
            list.clear();
            if (! setUnreadableFavouritesAside (file, unreadable, list))
            {
                lastError = "KV-5R could not set aside the unreadable " + file.getFullPathName() + ".";
                return false;
            }
            break;
    }

    change (list);
    if (! presetsFolder().createDirectory() || ! presets::replaceWithTextChecked (file, favouritesJson (list)))
    {
        lastError = "KV-5R could not write " + file.getFullPathName() + ".";
        return false;
    }
    favourites = list;
    return true;
}
