#include "InstallerLaunch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace tnl::platform
{

bool startInstaller (const juce::File& installer)
{
    const auto path = installer.getFullPathName().toStdString();
    if (! installer.existsAsFile() || ::chmod (path.c_str(), S_IRWXU) != 0)
        return false;

    std::string argument0 = path;
    char* argv[] = { argument0.data(), nullptr };

    pid_t pid = 0;
    if (::posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;

    std::thread ([pid] {
        int status = 0;
        ::waitpid (pid, &status, 0);
    }).detach();
    return true;
}

} // namespace tnl::platform
