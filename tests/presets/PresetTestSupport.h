#pragma once

// Shared pieces of the preset tests: a temporary HOME (so the presets folder lives in a
// temporary folder and the real user's files are never touched), parameter reading in plain
// units and file writing for fixtures.

#include "presets/PresetStore.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace juce
{
// Readable failure messages for string lists.
inline void PrintTo (const StringArray& list, std::ostream* os)
{
    *os << "{" << list.joinIntoString (", ") << "}";
}
} // namespace juce

namespace presettest
{
// Points HOME at a fresh temporary folder for the lifetime of the object.
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv5r-presets-home-" + juce::String ((int) ::getpid()), "", false))
    {
        folder.createDirectory();
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File folder;

private:
    juce::String previous;
};

// A processor with a store on its parameters in a temporary HOME.
struct StoreFixture : public ::testing::Test
{
    TemporaryHome home;
    TarnelCompressorProcessor processor;
    PresetStore store { processor.parameters };

    juce::File folder() const { return PresetStore::presetsFolder(); }

    float plain (const juce::String& id) const
    {
        auto* p = processor.parameters.getParameter (id);
        return p == nullptr ? -12345.0f : p->convertFrom0to1 (p->getValue());
    }

    float normalised (const juce::String& id) const { return processor.parameters.getParameter (id)->getValue(); }

    void setPlain (const juce::String& id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Writes a file into the presets folder.
    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        folder().createDirectory();
        auto f = folder().getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    int indexOf (const juce::String& name) const
    {
        for (int i = 0; i < store.entries.size(); ++i)
            if (store.entries.getReference (i).name == name)
                return i;
        return -1;
    }

    int countNamed (const juce::String& name) const
    {
        int n = 0;
        for (const auto& e : store.entries)
            n += e.name == name ? 1 : 0;
        return n;
    }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (int i : store.filtered)
            names.add (store.entries.getReference (i).name);
        return names;
    }

    juce::StringArray folderFiles() const
    {
        juce::StringArray names;
        for (const auto& f : folder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }
};

inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace presettest
