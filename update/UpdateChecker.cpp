#include "UpdateChecker.h"

#include <thread>

namespace tnl::upd
{

UpdateChecker::UpdateChecker() : juce::Thread ("KV-5R update") {}

UpdateChecker::~UpdateChecker()
{
    cancelPendingUpdate();
    signalThreadShouldExit();
    notify();
    stopThread (3000);
}

void UpdateChecker::run()
{
    // One job at a time; without a job the thread sleeps until woken or told to exit.
    while (! threadShouldExit())
        wait (-1);
}

void UpdateChecker::handleAsyncUpdate() {}

namespace
{
    // A spin lock rather than a mutex: it is taken only briefly, by processor constructors.
    std::atomic<int> sharedLockFlag { 0 };
    std::weak_ptr<UpdateChecker> sharedChecker;

    struct SpinLockGuard
    {
        SpinLockGuard()
        {
            for (int attempt = 0;; ++attempt)
            {
                int expected = 0;
                if (sharedLockFlag.compare_exchange_weak (expected, 1, std::memory_order_acquire))
                    return;
                if (attempt >= 20)
                    std::this_thread::yield();
            }
        }
        ~SpinLockGuard() { sharedLockFlag.store (0, std::memory_order_release); }
    };
} // namespace

std::shared_ptr<UpdateChecker> getSharedUpdateChecker()
{
    const SpinLockGuard guard;

    if (auto existing = sharedChecker.lock())
        return existing;

    auto created = std::make_shared<UpdateChecker>();
    sharedChecker = created;
    return created;
}

} // namespace tnl::upd
