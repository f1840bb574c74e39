// Runs the built kv5r-host and reads back the pictures its snapshot command writes.
#pragma once

#include "support/BuiltPaths.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace snapshottest
{
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

inline RunResult runHost (juce::StringArray args, bool withDisplay = true)
{
    args.insert (0, builtpaths::hostProgram);
    if (! withDisplay)
    {
        juce::StringArray withoutDisplay { "/usr/bin/env", "-u", "DISPLAY" };
        withoutDisplay.addArray (args);
        args = withoutDisplay;
    }
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

// A folder of this test process's own, removed when it ends: test runs side by side (ctest -j,
// or several checkouts on one machine) never share or delete each other's pictures.
inline juce::File snapshotFolder()
{
    struct Folder
    {
        Folder() { file.createDirectory(); }
        ~Folder() { file.deleteRecursively(); }
        const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("kv5r-snapshot-test-" + juce::String ((int) ::getpid()), "", false);
    };
    static const Folder folder;
    return folder.file;
}

inline juce::File snapshotFile (const juce::String& name)
{
    auto file = snapshotFolder().getChildFile (name);
    file.deleteFile();
    return file;
}

inline int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

inline bool haveDisplay()
{
    const char* d = std::getenv ("DISPLAY");
    return d != nullptr && *d != 0;
}
} // namespace snapshottest
