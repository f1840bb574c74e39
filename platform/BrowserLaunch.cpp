#include "BrowserLaunch.h"

#include "ChildProcesses.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace tnl::platform
{
namespace
{
// The executable file of that name in the first folder of searchPath that has one.
juce::File findOnPath (const juce::String& name, const juce::String& searchPath)
{
    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
    {
        if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Starts launcher with the address as its argument, in a session of its own (as the
// framework's call does, so it outlives a host that is closed from its terminal).
pid_t spawnLauncher (const juce::File& launcher, const juce::String& address)
{
    std::string program = launcher.getFullPathName().toStdString();
    std::string argument = address.toStdString();
    char* argv[] = { program.data(), argument.data(), nullptr };

    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init (&attributes) != 0)
        return -1;
    pid_t pid = -1;
    if (::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID) != 0
        || ::posix_spawn (&pid, program.c_str(), nullptr, &attributes, argv, environ) != 0)
        pid = -1;
    ::posix_spawnattr_destroy (&attributes);
    return pid;
}
} // namespace

const std::vector<juce::String>& browserLaunchers()
{
    static const std::vector<juce::String> names { "xdg-open", "x-www-browser", "firefox", "google-chrome",
                                                   "chromium", "chromium-browser", "opera", "konqueror" };
    return names;
}

bool openInBrowser (const juce::URL& url, const juce::String& searchPath, int waitMs,
                    const std::vector<juce::String>& launchers)
{
    const auto address = url.toString (true);
    if (address.isEmpty())
        return false;

    for (const auto& name : launchers)
    {
        const auto launcher = findOnPath (name, searchPath);
        if (launcher == juce::File())
            continue;

        const auto pid = spawnLauncher (launcher, address);
        if (pid < 0)
            continue;

        int status = 0;
        if (! waitForChild (pid, waitMs, status))
        {
            reapWhenDone (pid); // still running, or not ours to wait for: it is on its way
            return true;
        }
        if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            return true;
    }
    return false;
}

bool openInDefaultBrowser (const juce::URL& url)
{
    const auto* path = std::getenv ("PATH");
    return openInBrowser (url, path != nullptr ? juce::String (path) : juce::String(), 1000);
}

} // namespace tnl::platform
