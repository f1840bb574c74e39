// Opening the browser: which launcher is used, what counts as opened, and that the address
// reaches the launcher as one argument, untouched by any shell.
#include "platform/BrowserLaunch.h"
#include "platform/FakeLaunchers.h"

#include <gtest/gtest.h>

using platformtest::FakeLaunchers;

// Each case gets a fresh folder of scripted launchers and one call of openInBrowser; the return
// value is then checked together with the record files, which show who was started and with what
// argument.
TEST (BrowserLaunch, OpenedOnlyWhenALauncherStartsAndDoesNotFail)
{
    // The query holds a command substitution, a semicolon and quotes, all of which a shell would
    // interpret, so the exact comparison with the record below exposes any rewriting.
    const juce::URL url ("https://example.invalid/dl/kv5r/win/1.0.120?via=plugin&x=$(touch%20y);'a'");
    const std::vector<juce::String> order { "opener", "browser" };

    struct Case
    {
        const char* what;
        std::function<void (const FakeLaunchers&)> make;
        bool opened;
        const char* reached; // the launcher that got the address, if any
    };
    // In the last row the opener would exit with 1, but only after sleeping a second, longer than
    // the wait of 300, so it counts as opened.
    const Case cases[] = {
        { "no launcher at all", [] (const FakeLaunchers&) {}, false, nullptr },
        { "a launcher that is not executable", [] (const FakeLaunchers& f) { f.add ("opener", 0, 0, false); }, false, nullptr },
        { "the opener fails, nothing else", [] (const FakeLaunchers& f) { f.add ("opener", 3); }, false, "opener" },
        { "the opener fails, the browser starts", [] (const FakeLaunchers& f) { f.add ("opener", 4); f.add ("browser", 0); }, true, "browser" },
        { "the opener succeeds", [] (const FakeLaunchers& f) { f.add ("opener", 0); f.add ("browser", 0); }, true, "opener" },
        { "the opener stays running past the wait", [] (const FakeLaunchers& f) { f.add ("opener", 1, 1.0); }, true, "opener" },
    };

    for (const auto& c : cases)
    {
        FakeLaunchers launchers;
        c.make (launchers);
        // Relative and empty entries are never searched.
        const auto searchPath = "relative::" + launchers.path();
        EXPECT_EQ (tnl::platform::openInBrowser (url, searchPath, 300, order), c.opened) << c.what;

        if (c.reached != nullptr)
        {
            // The launcher writes its record from its own process, possibly after the call has
            // returned, so poll for up to 200 x 5 ms = 1 s.
            for (int i = 0; i < 200 && ! launchers.record (c.reached).existsAsFile(); ++i)
                juce::Thread::sleep (5);
            EXPECT_EQ (launchers.record (c.reached).loadFileAsString(), url.toString (true)) << c.what;
        }
        // The browser is a fallback: it may leave a record only in the row where the opener fails
        // first.
        if (c.reached == nullptr || juce::String (c.reached) == "opener")
        {
            EXPECT_FALSE (launchers.record ("browser").exists()) << c.what;
        }
        EXPECT_FALSE (launchers.folder.getFile().getChildFile ("y").exists()) << c.what;
    }
}

TEST (BrowserLaunch, TheStandardLaunchersComeFromThePath)
{
    FakeLaunchers launchers;
    // PATH holds nothing but the still empty folder, which keeps the machine's real launchers out
    // of reach.
    const platformtest::ScopedSearchPath path (launchers.path());
    const juce::URL url ("https://example.invalid/page");
    EXPECT_FALSE (tnl::platform::openInDefaultBrowser (url));

    // Only the last name in the list exists, so success means the search went past the absent
    // ones.
    launchers.add (tnl::platform::browserLaunchers().back(), 0);
    EXPECT_TRUE (tnl::platform::openInDefaultBrowser (url));
    EXPECT_EQ (launchers.record (tnl::platform::browserLaunchers().back()).loadFileAsString(), url.toString (true));
}
