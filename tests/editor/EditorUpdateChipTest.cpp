// The editor's update chip follows the shared checker: every editor shows the same chip, a
// click acts on the checker, and the passing states hide again after 5000 ms (of a clock the
// test drives).
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

using tnl::upd::UpdateState;

namespace
{
// Delayed calls that run when the test moves its clock past them.
struct ManualTimers
{
    juce::int64 now = 0;
    std::vector<std::pair<juce::int64, std::function<void()>>> pending;

    std::function<void (int, std::function<void()>)> scheduler()
    {
        return [this] (int ms, std::function<void()> fn) { pending.push_back ({ now + ms, std::move (fn) }); };
    }
    void advance (juce::int64 ms)
    {
        now += ms;
        auto due = std::move (pending);
        pending.clear();
        for (auto& [when, fn] : due)
            if (when <= now)
                fn();
            else
                pending.push_back ({ when, std::move (fn) });
    }
};

std::unique_ptr<TarnelCompressorEditor> openEditor (TarnelCompressorProcessor& p)
{
    return std::unique_ptr<TarnelCompressorEditor> (dynamic_cast<TarnelCompressorEditor*> (p.createEditor()));
}

void settle (tnl::upd::UpdateChecker& c)
{
    for (int i = 0; i < 2000 && c.isThreadRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    c.handleUpdateNowIfNeeded();
}

juce::File stateFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Brovane/KV-5R/update.json");
}

void writeKnownUpdate()
{
    const auto file = stateFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("{\"lastCheck\": " + juce::String (juce::Time::currentTimeMillis() - 3600000)
                          + ", \"lastAttempt\": 0, \"latest\": \"1.0.120\"}");
}
} // namespace

TEST (EditorUpdateChip, NothingKnownShowsNoChipAndStartsNoQuery)
{
    stateFile().deleteFile();
    TarnelCompressorProcessor p;
    auto editor = openEditor (p);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->updateChip.isVisible());
    EXPECT_EQ (editor->updateChip.getProperties()["style"].toString(), "capsule");
    EXPECT_EQ (editor->updateChip.getParentComponent(), &editor->plate);
    EXPECT_FALSE (p.getUpdateChecker()->isThreadRunning());
    EXPECT_EQ (p.getUpdateChecker()->getState(), UpdateState::Idle);
}

TEST (EditorUpdateChip, TwoEditorsShowTheSameChipAndAClickReachesBoth)
{
    writeKnownUpdate();
    TarnelCompressorProcessor first, second;
    ASSERT_EQ (first.getUpdateChecker(), second.getUpdateChecker());
    auto& checker = *first.getUpdateChecker();
    auto a = openEditor (first);
    auto b = openEditor (second);

    for (auto* e : { a.get(), b.get() })
    {
        EXPECT_TRUE (e->updateChip.isVisible());
        EXPECT_EQ (e->updateChip.getButtonText(), "UPDATE 1.0.120");
        EXPECT_TRUE (e->updateChip.getToggleState());
        EXPECT_EQ (e->updateChip.getTooltip(), "Click to download and install");
        // In grid units on the plate, which the window draws scaled.
        EXPECT_EQ (e->updateChip.getBounds(), juce::Rectangle<int> (208, 11, 112, 20));
    }

    // This build names no release service: the download fails at once, on both chips.
    a->updateChip.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    settle (checker);
    EXPECT_EQ (checker.getState(), UpdateState::UpdateFailed);
    for (auto* e : { a.get(), b.get() })
    {
        EXPECT_EQ (e->updateChip.getButtonText(), "UPDATE FAILED");
        EXPECT_FALSE (e->updateChip.getToggleState());
        EXPECT_EQ (e->updateChip.getTooltip(), "Download failed");
    }

    checker.setState (UpdateState::InstallerStarted);
    checker.handleUpdateNowIfNeeded();
    EXPECT_EQ (b->updateChip.getButtonText(), "CLOSE DAW TO INSTALL");
    EXPECT_EQ (b->updateChip.getTooltip(), "Installed. Restart your DAW to use 1.0.120");
    b->onUpdateChipClicked(); // does nothing in this state
    EXPECT_EQ (checker.getState(), UpdateState::InstallerStarted);
}

TEST (EditorUpdateChip, ManualResultsHideAfterFiveSeconds)
{
    stateFile().deleteFile();
    TarnelCompressorProcessor p;
    auto& checker = *p.getUpdateChecker();
    auto editor = openEditor (p);
    ManualTimers timers;
    editor->scheduleUpdateChipHide = timers.scheduler();

    // The user's check (as from the settings menu): no release service, so it fails.
    editor->onUpdateChipClicked();
    settle (checker);
    EXPECT_EQ (checker.getState(), UpdateState::CheckFailed);
    EXPECT_TRUE (editor->updateChip.isVisible());
    EXPECT_EQ (editor->updateChip.getButtonText(), "CHECK FAILED");
    EXPECT_EQ (editor->updateChip.getTooltip(), "Could not reach the update server");

    timers.advance (4999);
    EXPECT_TRUE (editor->updateChip.isVisible());
    timers.advance (1);
    EXPECT_FALSE (editor->updateChip.isVisible());
    EXPECT_EQ (checker.getState(), UpdateState::CheckFailed); // hiding changes no state

    // Up to date after a manual check: the same.
    checker.setState (UpdateState::UpToDate);
    checker.handleUpdateNowIfNeeded();
    EXPECT_TRUE (editor->updateChip.isVisible());
    EXPECT_EQ (editor->updateChip.getButtonText(), "UP TO DATE");
    timers.advance (5000);
    EXPECT_FALSE (editor->updateChip.isVisible());

    // A hide that comes due after the state moved on leaves the chip alone.
    checker.setState (UpdateState::UpToDate);
    checker.handleUpdateNowIfNeeded();
    checker.setState (UpdateState::UpdateFailed);
    checker.handleUpdateNowIfNeeded();
    timers.advance (5000);
    EXPECT_TRUE (editor->updateChip.isVisible());

    // An editor gone before its hide comes due is not touched.
    checker.setState (UpdateState::CheckFailed);
    checker.handleUpdateNowIfNeeded();
    editor.reset();
    timers.advance (5000);
}
