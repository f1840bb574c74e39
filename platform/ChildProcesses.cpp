/*
 * Collects ended child processes by polling waitpid without blocking. A caller can poll for a
 * limited time itself, or hand the pid to a single background thread that shares a mutex-guarded
 * list with the callers.
 */
#include "ChildProcesses.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tnl::platform
{
namespace
{
// A thread that would block in waitpid could outlive the module's code when a host unloads
// it; this one polls, and the module's static teardown stops it.
class Reaper
{
public:
    // The flag is set under the lock so the thread cannot miss the wake-up between its test and
    // its wait. The lock is released before joining, because the thread needs it to finish.
    ~Reaper()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    // The thread starts with the first child, under the lock, so two callers cannot both start it.
    void add (pid_t pid)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        children.push_back (pid);
        if (! thread.joinable())
            thread = std::thread ([this] { run(); });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopping)
        {
            children.erase (std::remove_if (children.begin(), children.end(),
                                            [] (pid_t pid) {
                                                int status = 0;
                                                // A result of 0 means still running and keeps the
                                                // pid; an error drops it too, or it would be polled
                                                // forever.
                                                return ::waitpid (pid, &status, WNOHANG) != 0; // ended, or not ours
                                            }),
                            children.end());
            // Waiting releases the mutex, which lets add() in between passes.
            wake.wait_for (lock, std::chrono::milliseconds (200));
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<pid_t> children;
    bool stopping = false;
    std::thread thread;
};
} // namespace

bool waitForChild (pid_t pid, int waitMs, int& status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    for (;;)
    {
        const auto r = ::waitpid (pid, &status, WNOHANG);
        if (r == pid)
            return true;
        // False covers both a timeout and a pid that cannot be waited for, so it does not prove
        // the child is running.
        if (r < 0 || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void reapWhenDone (pid_t pid)
{
    static Reaper reaper;
    reaper.add (pid);
}

} // namespace tnl::platform
