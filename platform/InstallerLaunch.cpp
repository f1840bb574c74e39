#include "InstallerLaunch.h"

#include "ChildProcesses.h"

#include <spawn.h>
#include <sys/stat.h>

#include <string>

extern char** environ;

namespace tnl::platform
{

bool startInstaller (const HeldFile& installer, const juce::File& shownAs)
{
    const int fd = installer.descriptor();
    if (! installer.isValid() || ::fchmod (fd, S_IRWXU) != 0)
        return false;

    // The child executes its own /proc entry of the descriptor, which is the held file itself.
    // The descriptor stays open across that exec (a dup2 onto itself clears close-on-exec):
    // a script's interpreter reads the script through the same entry.
    const auto entry = "/proc/self/fd/" + std::to_string (fd);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init (&actions) != 0)
        return false;

    std::string argument0 = shownAs.getFullPathName().toStdString();
    char* argv[] = { argument0.data(), nullptr };

    pid_t pid = 0;
    const bool started = ::posix_spawn_file_actions_adddup2 (&actions, fd, fd) == 0
                         && ::posix_spawn (&pid, entry.c_str(), &actions, nullptr, argv, environ) == 0;
    ::posix_spawn_file_actions_destroy (&actions);
    if (! started)
        return false;

    reapWhenDone (pid);
    return true;
}

} // namespace tnl::platform
