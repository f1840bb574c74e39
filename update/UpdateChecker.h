#pragma once

// The process-wide update checker. Every processor of this module holds a shared handle on
// the one instance; every open editor listens to it for its status chip; the last handle to go
// destroys it, which cancels an open connection and stops the worker thread. One worker thread
// runs one job at a time: the release query or the installer download (with verification).
// Every change of state reaches the listeners on the message thread.

#include "platform/HeldFile.h"
#include "platform/SignedPackage.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tnl::upd
{

// The checker's numbered states, shown by the editor's status chip.
enum class UpdateState : int
{
    Idle = 0,
    Checking,
    UpToDate,
    UpdateAvailable,
    Downloading,
    Verifying,
    Installing, // reserved, never entered
    InstallerStarted,
    UpdateFailed,
    CheckFailed
};

class UpdateChecker : public juce::Thread, public juce::AsyncUpdater
{
public:
    // What the checker reaches outside itself. The plug-in uses standard(); tests give their
    // own folders, clock, server and deadlines.
    struct Options
    {
        juce::File dataFolder;              // holds "update.json"
        juce::String releaseHost;           // "https://host[:port]"; empty: no service
        bool loopbackHttp = false;          // tests only: allow http to 127.0.0.1
        std::function<juce::int64()> clock; // ms since 1970
        juce::File downloadFolder;          // empty: ~/Downloads when writable, else temp
        std::vector<tnl::platform::PackageKey> trustedKeys;
        // Starts the verified installer held open (shown under the target's name); true when
        // it started.
        std::function<bool (const tnl::platform::HeldFile&, const juce::File&)> startInstaller;
        std::function<bool (const juce::URL&)> openBrowser;
        int queryConnectMs = 8000, queryDeadlineMs = 20000;
        int downloadConnectMs = 15000, downloadStallMs = 30000, downloadDeadlineMs = 3600000;
        std::function<void()> onRunReturned; // tests: the worker's run returned by itself

        // The roaming data folder "Brovane/KV-5R", the build's release host, the system clock,
        // the pinned keys, the platform's installer start and the default browser.
        static Options standard();
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Called on the message thread after the state, the progress or a pending start changed.
        virtual void updateCheckerChanged() = 0;
    };

    explicit UpdateChecker (Options options = Options::standard());
    ~UpdateChecker() override;

    // Starts a release query within the rate limits; force (the user's request) skips them.
    void requestCheck (bool force);
    // Downloads the latest version's installer into a fresh private folder (state 3 offers it).
    void startDownload();
    // Starts the verified installer (message thread; called when one is pending).
    void openInstaller();
    // Opens the download page in the browser and reports state 8.
    void openDownloadPage();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    int getNumListeners() const { return listeners.size(); }
    // The check requests received so far, forced or not, whether or not the limits let them run.
    int getCheckRequestCount (bool forced) const noexcept { return (forced ? forcedRequests : unforcedRequests).load(); }

    UpdateState getState() const noexcept { return (UpdateState) state.load(); }
    int getPercent() const noexcept { return percent.load(); }
    bool isManual() const noexcept { return manual.load(); }
    juce::int64 getLastCheck() const noexcept { return lastCheck.load(); }
    juce::int64 getLastAttempt() const noexcept { return lastAttempt.load(); }
    juce::String getLatestVersion() const;
    juce::String getStatusMessage() const;
    juce::File getTargetFile() const;
    // The download URL of the latest version, also the download page; empty without one.
    juce::String downloadPageUrl() const;
    juce::File getStateFile() const { return options.dataFolder.getChildFile ("update.json"); }

    // Stores a state and posts an asynchronous update (any thread).
    void setState (UpdateState s);
    void setStateWithMessage (UpdateState s, const juce::String& message);

    void loadState();
    void saveState();

    void run() override;
    void handleAsyncUpdate() override;

private:
    class JobDeadline;

    juce::int64 now() const { return options.clock(); }
    std::unique_ptr<juce::WebInputStream> openStream (const juce::String& url, int connectMs, int redirectLimit, JobDeadline& deadline);
    void releaseStream (std::unique_ptr<juce::WebInputStream>& stream);
    void cancelCurrentStream();
    void checkForUpdate();
    void downloadInstaller();
    void failDownload (const juce::File& partial, const juce::File& target, const juce::String& message);

    const Options options;

    std::atomic<int> state { (int) UpdateState::Idle };
    std::atomic<int> percent { 0 };
    std::atomic<int> job { 0 };
    std::atomic<int> previousState { 0 };
    std::atomic<bool> manual { false };
    std::atomic<bool> openInstallerPending { false };
    std::atomic<int> forcedRequests { 0 }, unforcedRequests { 0 };

    juce::CriticalSection stateLock;
    juce::String latest, statusMessage;
    juce::File targetFile;
    tnl::platform::HeldFile verifiedInstaller; // open from its verification to its start

    std::atomic<juce::int64> lastCheck { 0 }, lastAttempt { 0 };

    juce::ListenerList<Listener> listeners;

    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

// A shared handle on the process-wide checker, created (and its state file read) on first use.
std::shared_ptr<UpdateChecker> getSharedUpdateChecker();

} // namespace tnl::upd
