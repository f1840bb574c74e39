/*
 * Decides when a release query may run, keeps its times and version across sessions, and carries
 * state changes to the listeners. requestCheck applies the limits, fills the atomics that describe
 * the job and starts the thread; run then picks the job from them. A state set through setState is
 * stored first and reaches the listeners later, through handleAsyncUpdate on the message thread.
 * Strings and the target file are read and written under stateLock, while numbers and flags are
 * atomics. loadState has to come before the first requestCheck, or the limits count from zero.
 */
#include "UpdateChecker.h"

#include "ReleaseService.h"
#include "SigningIdentity.h"
#include "UpdateStateFile.h"
#include "UpdateVersion.h"
#include "platform/BrowserLaunch.h"
#include "platform/InstallerLaunch.h"

#include <thread>

namespace tnl::upd
{
namespace
{
constexpr juce::int64 checkInterval = 86400000;        // 24 hours after a successful query
constexpr juce::int64 attemptInterval = 21600000;      // 6 hours after any attempt
constexpr juce::int64 knownUpdateLifetime = 604800000; // 7 days

// True while fewer than interval ms have passed since then. A time in the future (the
// clock was set back) counts as long past, so it never blocks.
bool isWithin (juce::int64 now, juce::int64 then, juce::int64 interval)
{
    // The end of the interval is outside it: with 21600000, an elapsed time of 21599999 is within
    // and 21600000 is not. A time of 0, meaning never, is long past for a real clock.
    const auto elapsed = now - then;
    return elapsed >= 0 && elapsed < interval;
}
} // namespace

UpdateChecker::Options UpdateChecker::Options::standard()
{
    Options o;
    o.dataFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                       .getChildFile ("Brovane")
                       .getChildFile ("KV-5R");
    o.releaseHost = buildReleaseHost();
    o.clock = [] { return juce::Time::currentTimeMillis(); };
    o.trustedKeys = pinnedPackageKeys();
    o.startInstaller = [] (const tnl::platform::HeldFile& installer, const juce::File& target) {
        return tnl::platform::startInstaller (installer, target);
    };
    o.openBrowser = [] (const juce::URL& url) { return tnl::platform::openInDefaultBrowser (url); };
    return o;
}

UpdateChecker::UpdateChecker (Options o)
    : juce::Thread ("KV-5R update")
    , options (std::move (o))
{
}

UpdateChecker::~UpdateChecker()
{
    cancelPendingUpdate();
    // The exit flag is set before the connection is cancelled, so a worker whose read returns
    // early sees it and leaves without reporting a failure. openStream tests the flag after
    // publishing its stream, so a connection published just after the cancel is caught as well.
    signalThreadShouldExit();
    notify();
    cancelCurrentStream();
    stopThread (5000);
}

juce::String UpdateChecker::getLatestVersion() const
{
    const juce::ScopedLock sl (stateLock);
    return latest;
}

juce::String UpdateChecker::getStatusMessage() const
{
    const juce::ScopedLock sl (stateLock);
    return statusMessage;
}

juce::File UpdateChecker::getTargetFile() const
{
    const juce::ScopedLock sl (stateLock);
    return targetFile;
}

juce::String UpdateChecker::downloadPageUrl() const
{
    return installerDownloadUrl (options.releaseHost, getLatestVersion());
}

void UpdateChecker::setState (UpdateState s)
{
    state = (int) s;
    // Posts made before the message thread gets round to them merge into one callback, so a
    // listener has to read the current state and cannot count on seeing each one.
    triggerAsyncUpdate();
}

void UpdateChecker::setStateWithMessage (UpdateState s, const juce::String& message)
{
    {
        // The message goes in before the state, so whoever sees the new state also finds its text.
        const juce::ScopedLock sl (stateLock);
        statusMessage = message;
    }
    setState (s);
}

void UpdateChecker::requestCheck (bool force)
{
    ++(force ? forcedRequests : unforcedRequests);

    // Without a release service an automatic check has nowhere to go.
    if (! force && options.releaseHost.isEmpty())
        return;

    const int s = state.load();
    // Both jobs share one thread, so a request made while either runs is dropped, not queued, even
    // a forced one.
    if (isThreadRunning() || s == (int) UpdateState::Downloading || s == (int) UpdateState::Verifying)
        return;

    const auto t = now();
    // Both limits must have run out. A check 30 hours ago with an attempt 7 hours ago passes; a
    // check 10 hours ago still blocks, whatever the last attempt.
    if (! force && (isWithin (t, lastCheck.load(), checkInterval) || isWithin (t, lastAttempt.load(), attemptInterval)))
        return;

    // All of this is set before the thread starts, because the job reads it. The attempt is saved
    // before the query, so one that fails or is cut short still counts towards the 6 hours.
    // previousState keeps the state that checkForUpdate may return to once Checking has replaced
    // it.
    manual = force;
    lastAttempt = t;
    previousState = s;
    job = 0;
    saveState();

    // An automatic check leaves an offered update or a started installer on show while it runs.
    if (force || (s != (int) UpdateState::UpdateAvailable && s != (int) UpdateState::InstallerStarted))
        setState (UpdateState::Checking);

    startThread();
}

void UpdateChecker::loadState()
{
    UpdateStateRecord record;
    if (! readUpdateStateFile (getStateFile(), record))
        return;

    lastCheck = record.lastCheck;
    lastAttempt = record.lastAttempt;
    {
        const juce::ScopedLock sl (stateLock);
        latest = record.latest;
    }

    // An offer is restored only while it is newer than this build, so it disappears once that
    // version is installed. The state is stored without a post, since getSharedUpdateChecker calls
    // this before anyone holds the instance.
    if (record.latest.isNotEmpty() && isNewerVersion (record.latest, thisBuildVersion)
        && isWithin (now(), record.lastCheck, knownUpdateLifetime))
        state = (int) UpdateState::UpdateAvailable;
}

void UpdateChecker::saveState()
{
    UpdateStateRecord record;
    record.lastCheck = lastCheck.load();
    record.lastAttempt = lastAttempt.load();
    record.latest = getLatestVersion();
    writeUpdateStateFile (getStateFile(), record); // a failure only loosens the rate limits
}

void UpdateChecker::run()
{
    if (job.load() == 1)
        downloadInstaller();
    else
        checkForUpdate();

    if (options.onRunReturned)
        options.onRunReturned();
}

void UpdateChecker::handleAsyncUpdate()
{
    // The exchange clears the flag as it reads it, so one verified download leads to one start
    // however many updates are posted.
    if (openInstallerPending.exchange (false))
        openInstaller();

        // GCC 12 takes the framework's iterator bookkeeping for a dangling pointer; it is not.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    listeners.call ([] (Listener& l) { l.updateCheckerChanged(); });
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

namespace
{
// A spin lock rather than a mutex: it is taken only briefly, by processor constructors.
std::atomic<int> sharedLockFlag { 0 };
// Weak, so this variable does not keep the checker alive after its last handle goes; the next call
// then builds a new one from the state file.
std::weak_ptr<UpdateChecker> sharedChecker;

struct SpinLockGuard
{
    SpinLockGuard()
    {
        for (int attempt = 0;; ++attempt)
        {
            // Reset on every pass, because a failed exchange overwrites it with the value found.
            // Attempts 0 to 19 retry at once; later ones yield first.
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
    // Held through creation and loading, so two simultaneous callers cannot build two checkers,
    // and neither gets one whose state is not yet loaded.
    const SpinLockGuard guard;

    if (auto existing = sharedChecker.lock())
        return existing;

    auto created = std::make_shared<UpdateChecker>();
    created->loadState();
    sharedChecker = created;
    return created;
}

} // namespace tnl::upd
