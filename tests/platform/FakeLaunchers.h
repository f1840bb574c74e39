#pragma once

// A folder of stand-in browser launchers (small shell scripts) for tests of the browser start:
// each records the address it was given, then ends with the status it was made with.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/stat.h>

namespace platformtest
{

struct FakeLaunchers
{
    juce::TemporaryFile folder;

    FakeLaunchers() { folder.getFile().createDirectory(); }
    ~FakeLaunchers() { folder.getFile().deleteRecursively(); }

    juce::String path() const { return folder.getFile().getFullPathName(); }
    juce::File record (const juce::String& name) const { return folder.getFile().getChildFile (name + ".got"); }

    // A launcher that writes its first argument to record (name), sleeps, then exits.
    void add (const juce::String& name, int exitStatus, double sleepSeconds = 0, bool executable = true) const
    {
        const auto f = folder.getFile().getChildFile (name);
        f.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record (name).getFullPathName() + "'\n"
                               + (sleepSeconds > 0 ? "/bin/sleep " + juce::String (sleepSeconds) + "\n" : juce::String())
                               + "exit " + juce::String (exitStatus) + "\n",
                           false, false, "\n");
        ::chmod (f.getFullPathName().toRawUTF8(), executable ? 0700 : 0600);
    }
};

// Sets PATH for the life of the object.
struct ScopedSearchPath
{
    explicit ScopedSearchPath (const juce::String& path)
        : previous (std::getenv ("PATH") != nullptr ? juce::String (std::getenv ("PATH")) : juce::String())
    {
        ::setenv ("PATH", path.toRawUTF8(), 1);
    }
    ~ScopedSearchPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

    const juce::String previous;
};

} // namespace platformtest
