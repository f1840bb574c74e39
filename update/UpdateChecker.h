#pragma once

// The process-wide update checker. Every processor of this module holds a shared handle on
// the one instance; the last handle to go destroys it, which stops its worker thread and
// cancels an open download. The release query and the download arrive with the network side
// of the checker; for now the worker thread exists and idles.

#include <juce_events/juce_events.h>

#include <atomic>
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
    Installing,
    InstallerStarted,
    UpdateFailed,
    CheckFailed
};

class UpdateChecker : public juce::Thread, public juce::AsyncUpdater
{
public:
    UpdateChecker();
    ~UpdateChecker() override;

    UpdateState getState() const noexcept { return (UpdateState) state.load(); }

    void run() override;
    void handleAsyncUpdate() override;

private:
    std::atomic<int> state { (int) UpdateState::Idle };
    std::atomic<int> percent { 0 };
    std::atomic<int> job { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

// A shared handle on the process-wide checker, created on first use.
std::shared_ptr<UpdateChecker> getSharedUpdateChecker();

} // namespace tnl::upd
