// The installer download from a stand-in release service on 127.0.0.1: size and length rules,
// progress, verification of the signed package, the start of the demo installer (the verified
// bytes, whatever its name holds by then), the browser fallback, and destruction while the
// server stalls.
#include "UpdateTestKit.h"

#include "platform/FakeLaunchers.h"
#include "platform/InstallerLaunch.h"

#include <sys/stat.h>

#include <cstdio>
#include <thread>

using namespace updtest;

namespace
{
// A checker that knows 1.0.120 is out (state 3), with its download served by reply.
struct DownloadRig : TestRig
{
    // Only the exact download path with its query gets the reply; another target gets a 404, so a
    // wrongly built address shows up as a failed download.
    explicit DownloadRig (std::function<ServerReply()> reply)
        : server ([this, reply] (const juce::String& target) {
            return target == "/dl/kv5r/win/1.0.120?via=plugin" ? reply() : jsonReply ("", 404);
        })
    {
        // Written before a checker exists, since makeChecker() relies on loadState() finding
        // 1.0.120 here to reach UpdateAvailable.
        writeState ("{\"lastCheck\": " + juce::String (startOfTime - day) + ", \"lastAttempt\": 0, \"latest\": \"1.0.120\"}");
    }

    // The adjust function runs after the defaults are filled in and before the checker is built
    // from them, so a test can override anything, onRunReturned included. That callback refers to
    // the rig, so the checker must be destroyed before the rig; the tests declare it afterwards.
    std::unique_ptr<UpdateChecker> makeChecker (std::function<void (UpdateChecker::Options&)> adjust = {})
    {
        auto o = options (server.origin());
        o.onRunReturned = [this] { runReturned = true; };
        if (adjust)
            adjust (o);
        auto c = std::make_unique<UpdateChecker> (o);
        c->loadState();
        EXPECT_EQ (c->getState(), UpdateState::UpdateAvailable);
        return c;
    }

    // Polls for up to 1000 times 10 ms, about ten seconds. The marker is the installer's own work,
    // so it can appear some time after the checker reports the start.
    bool waitForMarker() const
    {
        for (int i = 0; i < 1000 && ! marker.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        return marker.existsAsFile();
    }

    LoopbackReleaseServer server;
    std::atomic<bool> runReturned { false };
};

// Keeps the state and the percentage as they stand at each notification, in order. It unregisters
// itself from the checker on destruction and therefore must go first, which declaring it after the
// checker ensures.
struct Recorder : UpdateChecker::Listener
{
    explicit Recorder (UpdateChecker& c)
        : checker (c) { checker.addListener (this); }
    ~Recorder() override { checker.removeListener (this); }
    void updateCheckerChanged() override { seen.push_back ({ (int) checker.getState(), checker.getPercent() }); }
    UpdateChecker& checker;
    std::vector<std::pair<int, int>> seen;
};

// A process of the same user that swaps every installer or partial file of the download folder
// for a script of its own, as often as it can, until it is told to stop.
class Replacer
{
public:
    Replacer (const juce::File& downloadFolder, const juce::String& script)
        : folder (downloadFolder)
        , impostor (script)
        , thread ([this] { run(); }) {}

    // The flag has to be set before the join, as run() loops until it sees it; destroying a thread
    // that was not joined would end the whole test program.
    ~Replacer()
    {
        stop = true;
        thread.join();
    }

    // Lets a test make sure the race took place at all.
    int swaps() const { return count.load(); }

    // Puts the impostor in place of file, under its name (one atomic rename).
    static void swap (const juce::File& file, const juce::String& script)
    {
        // The spare sits in the same folder, so the rename stays within one file system, and its
        // name ends in neither .part nor .exe, so run() does not take it for a target.
        const auto spare = file.getSiblingFile (".spare");
        // No byte order mark and plain line feeds: the script has to begin with its "#!" bytes,
        // and a carriage return would become part of the command.
        spare.replaceWithText (script, false, false, "\n");
        ::chmod (spare.getFullPathName().toRawUTF8(), S_IRWXU);
        // The rename points the name at a new file and leaves the old contents to whoever holds
        // them open. Code that goes by the name gets the impostor, code that goes by its handle
        // still gets the verified bytes.
        std::rename (spare.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
    }

private:
    void run()
    {
        while (! stop)
        {
            // Looks one level down, because the checker puts each download into a folder of its
            // own below the download folder.
            for (const auto& privateFolder : folder.findChildFiles (juce::File::findDirectories, false))
                for (const auto& f : privateFolder.findChildFiles (juce::File::findFiles, false))
                    if (f.getFileName().endsWith (".part") || f.getFileName().endsWith (".exe"))
                    {
                        swap (f, impostor);
                        ++count;
                    }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    const juce::File folder;
    const juce::String impostor;
    std::atomic<bool> stop { false };
    std::atomic<int> count { 0 };
    // Declared last because members are built in declaration order and run() uses the folder, the
    // script, the flag and the counter as soon as the thread starts.
    std::thread thread;
};

// Gives the permission bits alone: a regular file's mode of 0100700 comes out as 0700. A file that
// cannot be examined gives -1, which equals no mode.
int modeOf (const juce::File& f)
{
    struct stat st
    {
    };
    return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 0777) : -1;
}
} // namespace

TEST (InstallerDownload, AVerifiedInstallerStartsFromAPrivateFolder)
{
    // The package is made when the request arrives, not here, which is why the lambda may refer to
    // a rig that is still being constructed.
    DownloadRig rig ([&rig] { return bytesReply (rig.package()); });
    auto c = rig.makeChecker();
    Recorder recorder (*c);

    c->startDownload();
    // Must hold as soon as startDownload() returns, before settle() lets the rest of the work
    // happen.
    EXPECT_EQ (c->getState(), UpdateState::Downloading);
    settle (*c);
    EXPECT_EQ (c->getState(), UpdateState::InstallerStarted);
    EXPECT_TRUE (rig.waitForMarker());
    EXPECT_EQ (rig.marker.loadFileAsString().trim(), "started");

    const auto target = c->getTargetFile();
    EXPECT_EQ (target.getFileName(), "KV-5R-1.0.120.exe");
    // One folder lies between the installer and the download folder. With mode 0700 on it, other
    // users can neither list nor enter it; the file needs the same mode's execute bit to be
    // started.
    EXPECT_EQ (target.getParentDirectory().getParentDirectory(), rig.downloads());
    EXPECT_EQ (modeOf (target.getParentDirectory()), 0700);
    EXPECT_EQ (modeOf (target), 0700);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1); // no .part left
    EXPECT_EQ (recorder.seen.back().first, (int) UpdateState::InstallerStarted);
    EXPECT_EQ (c->getPercent(), 100);
}

TEST (InstallerDownload, TheVerifiedBytesRunWhateverTheNameHoldsByThen)
{
    DownloadRig rig ([&rig] { return bytesReply (rig.package()); });
    // The impostor writes to the same marker as the real installer, but a different word, so the
    // marker's text tells which of the two ran.
    const auto impostor = "#!/bin/sh\necho replaced > '" + rig.marker.getFullPathName() + "'\n";

    // Swapped by a racing process from the first byte written to the start, and once more
    // just before the start.
    for (const bool racing : { true, false })
    {
        // The marker of the previous round would otherwise satisfy waitForMarker() at once and
        // pass for this round's start.
        rig.marker.deleteFile();
        auto c = rig.makeChecker ([&] (UpdateChecker::Options& o) {
            // In the round without the racing process the swap happens right here, after
            // verification and before the start, so this order is tested every time and not left
            // to chance.
            o.startInstaller = [&] (const tnl::platform::HeldFile& installer, const juce::File& target) {
                if (! racing)
                    Replacer::swap (target, impostor);
                return tnl::platform::startInstaller (installer, target);
            };
        });

        // Started ahead of the download, so that it is already looking when the first partial file
        // appears.
        auto replacer = racing ? std::make_unique<Replacer> (rig.downloads(), impostor) : nullptr;
        c->startDownload();
        settle (*c);
        EXPECT_TRUE (rig.waitForMarker()) << racing;
        if (replacer != nullptr)
        {
            // Without a single swap the round would have passed without testing anything.
            EXPECT_GT (replacer->swaps(), 0);
        }
        // Ends the swapping before the final checks; in the second round the pointer is null and
        // this does nothing.
        replacer.reset();

        EXPECT_EQ (c->getState(), UpdateState::InstallerStarted) << racing;
        juce::Thread::sleep (100); // an impostor started as well would have written by now
        EXPECT_EQ (rig.marker.loadFileAsString().trim(), "started") << racing;
    }
}

TEST (InstallerDownload, WithoutALengthProgressStaysAtZeroUntilTheEnd)
{
    DownloadRig rig ([&rig] {
        auto r = bytesReply (rig.package());
        // With no length announced there is no total to take a percentage of.
        r.sendLength = false;
        return r;
    });
    // What the checker shows when the verified installer is about to start.
    std::pair<int, int> atStart { -1, -1 };
    // The options, and the lambda in them, are made before the checker exists, so the lambda
    // reaches it through this pointer, which is filled in before the download starts.
    UpdateChecker* checker = nullptr;
    auto c = rig.makeChecker ([&] (UpdateChecker::Options& o) {
        o.startInstaller = [&] (const tnl::platform::HeldFile& installer, const juce::File& target) {
            atStart = { (int) checker->getState(), checker->getPercent() };
            return tnl::platform::startInstaller (installer, target);
        };
    });
    checker = c.get();
    Recorder recorder (*c);
    c->startDownload();
    settle (*c);

    EXPECT_EQ (c->getState(), UpdateState::InstallerStarted);
    // Covers each recorded notification, from the first to the last, so no guessed percentage may
    // slip out along the way.
    for (const auto& [s, p] : recorder.seen)
        EXPECT_EQ (p, 0) << "state " << s;
    EXPECT_EQ (atStart, std::make_pair ((int) UpdateState::Verifying, 0));
    EXPECT_TRUE (rig.waitForMarker());
}

TEST (InstallerDownload, ShortOrCutDownloadsFailAndLeaveNothing)
{
    // In turn: 900000 zero bytes with a matching length, a good package declared 4096 bytes longer
    // than it is, 2000000 bytes of a declared 3000000, and a 404. The first arrives complete, yet
    // must end with the download's own message and not the one for a package that fails
    // verification.
    std::vector<std::function<ServerReply (const TestRig&)>> replies {
        [] (const TestRig&) { return bytesReply (juce::MemoryBlock (900000, true)); },
        [] (const TestRig& r) { auto x = bytesReply (r.package()); x.declaredLength = (juce::int64) x.body.getSize() + 4096; return x; },
        [] (const TestRig&) { auto x = bytesReply (juce::MemoryBlock (2000000, true)); x.declaredLength = 3000000; return x; },
        [] (const TestRig&) { return jsonReply ("gone", 404); },
    };

    for (size_t i = 0; i < replies.size(); ++i)
    {
        // The reply needs the rig's key and payload, but the lambda is written before the rig
        // exists. The pointer is set before any request can come in.
        DownloadRig* self = nullptr;
        DownloadRig rig ([&] { return replies[i](*self); });
        self = &rig;
        auto c = rig.makeChecker();
        c->startDownload();
        settle (*c);
        EXPECT_EQ (c->getState(), UpdateState::UpdateFailed) << i;
        EXPECT_EQ (c->getStatusMessage(), "Download failed") << i;
        // Neither a partial file nor anything else of the attempt may stay behind, whichever way
        // it failed.
        EXPECT_EQ (rig.leftInDownloads(), 0) << i;
        EXPECT_FALSE (rig.marker.exists());
    }
}

TEST (InstallerDownload, ProgressOfLargeDownloadsStaysInRange)
{
    // 25 << 20 is 26214400 bytes. Multiplied by 100 that gives 2621440000, more than the
    // 2147483647 a signed 32-bit integer holds, so a percentage worked out in that type would
    // leave the range checked below.
    DownloadRig rig ([] { return bytesReply (juce::MemoryBlock (25u << 20, true)); });
    auto c = rig.makeChecker();
    Recorder recorder (*c);
    c->startDownload();
    settle (*c, 120000); // 25 MB through the local server take a while in a sanitizer build under load

    for (const auto& [s, p] : recorder.seen)
        EXPECT_TRUE (p >= 0 && p <= 100) << p;
    // The bytes all arrived, so the percentage stays at 100 even though verification then turned
    // the package down.
    EXPECT_EQ (c->getPercent(), 100);
    EXPECT_EQ (c->getState(), UpdateState::UpdateFailed); // not a signed package
    EXPECT_EQ (rig.leftInDownloads(), 0);
}

TEST (InstallerDownload, PackagesThatFailVerification)
{
    // A proper key in itself, but not one the checker has been told to trust.
    const auto foreign = tnl::sign::SigningKey::generate();
    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock (const TestRig&)> make;
        // When not empty, it replaces the name of the trusted key in the checker's options, while
        // the package itself stays as the rig makes it.
        juce::String issuer;
    };
    // Starts from fields for the offered version, lets the case change one of them and signs the
    // result with the rig's own key. The signature therefore holds, and the changed field alone
    // can be the reason for the refusal.
    const auto withFields = [] (const TestRig& r, std::function<void (tnl::sign::ManifestFields&)> edit) {
        tnl::sign::ManifestFields f;
        f.version = "1.0.120";
        edit (f);
        return tnl::sign::signedPackage (r.key, r.payload(), f);
    };

    // Flipping one bit leaves the size as it was, so only the contents can give it away. The
    // publisher must match to the letter, capitals and a final dot included, and both version
    // cases carry something other than the 1.0.120 on offer.
    const std::vector<Case> cases {
        { "flipped payload byte", [] (const TestRig& r) { auto p = r.package(); static_cast<char*> (p.getData())[600000] ^= 1; return p; }, {} },
        { "foreign key", [&] (const TestRig& r) { tnl::sign::ManifestFields f; f.version = "1.0.120"; return tnl::sign::signedPackage (foreign, r.payload(), f); }, {} },
        { "foreign issuer", [] (const TestRig& r) { return r.package(); }, "Other Authority Root CA" },
        { "publisher case", [&] (const TestRig& r) { return withFields (r, [] (auto& f) { f.publisher = "Brovane audio Tools Ltd"; }); }, {} },
        { "publisher longer", [&] (const TestRig& r) { return withFields (r, [] (auto& f) { f.publisher = "Brovane Audio Tools Ltd."; }); }, {} },
        { "version 1.0.114", [&] (const TestRig& r) { return withFields (r, [] (auto& f) { f.version = "1.0.114"; }); }, {} },
        { "version 1.0.114.9", [&] (const TestRig& r) { return withFields (r, [] (auto& f) { f.version = "1.0.114.9"; }); }, {} },
        { "other product", [&] (const TestRig& r) { return withFields (r, [] (auto& f) { f.product = "KV-6R"; }); }, {} },
        { "unsigned", [] (const TestRig& r) { return r.payload(); }, {} },
    };

    for (const auto& k : cases)
    {
        DownloadRig* self = nullptr;
        DownloadRig rig ([&] { return bytesReply (k.make (*self)); });
        self = &rig;
        auto c = rig.makeChecker ([&] (UpdateChecker::Options& o) {
            if (k.issuer.isNotEmpty())
                o.trustedKeys[0].displayName = k.issuer;
        });
        c->startDownload();
        settle (*c);
        EXPECT_EQ (c->getState(), UpdateState::UpdateFailed) << k.what;
        // This message, unlike "Download failed", shows that the package arrived whole and was
        // refused by the verification.
        EXPECT_EQ (c->getStatusMessage(), "The downloaded package is not a valid Brovane installer") << k.what;
        EXPECT_EQ (rig.leftInDownloads(), 0) << k.what;
        EXPECT_FALSE (rig.marker.exists()) << k.what;
    }
}

TEST (InstallerDownload, BrowserFallbackSaysWhatHappened)
{
    // The installer cannot be started: the download page opens instead.
    DownloadRig rig ([&rig] { return bytesReply (rig.package()); });
    auto c = rig.makeChecker ([] (UpdateChecker::Options& o) { o.startInstaller = [] (const tnl::platform::HeldFile&, const juce::File&) { return false; }; });
    c->startDownload();
    settle (*c);
    EXPECT_EQ (c->getState(), UpdateState::UpdateFailed);
    EXPECT_EQ (c->getStatusMessage(), "The installer opens in your browser");
    // Comparing with a list of one entry also checks that the page was opened just once.
    EXPECT_EQ (*rig.browserOpened, juce::StringArray (rig.server.origin() + "/dl/kv5r/win/1.0.120?via=plugin"));

    // A browser that does not open is not reported as opened.
    auto refused = rig.makeChecker ([] (UpdateChecker::Options& o) { o.openBrowser = [] (const juce::URL&) { return false; }; });
    // The outcome is there when the call returns, so no settle() is needed.
    refused->openDownloadPage();
    EXPECT_EQ (refused->getState(), UpdateState::UpdateFailed);
    EXPECT_EQ (refused->getStatusMessage(), "Could not open the download page");

    // Nor is one that had nothing to open.
    TestRig bare;
    // An empty origin means there is no release service, and so no page address to hand to a
    // browser.
    UpdateChecker none (bare.options ({}));
    none.openDownloadPage();
    EXPECT_EQ (none.getStatusMessage(), "Could not open the download page");
    EXPECT_TRUE (bare.browserOpened->isEmpty());

    // No writable folder: straight to the browser.
    auto unwritable = rig.makeChecker ([&] (UpdateChecker::Options& o) { o.downloadFolder = rig.downloads().getChildFile ("missing"); });
    unwritable->startDownload();
    // The folder is found unusable before the thread is started, so the result can be read
    // straight away.
    EXPECT_FALSE (unwritable->isThreadRunning());
    EXPECT_EQ (unwritable->getStatusMessage(), "The installer opens in your browser");

    // An installer that vanished before its start leaves the update on offer.
    auto vanished = rig.makeChecker();
    // Puts the checker into the state before a start without any download having taken place, so
    // openInstaller() finds no installer.
    vanished->setState (UpdateState::Verifying);
    vanished->openInstaller();
    EXPECT_EQ (vanished->getState(), UpdateState::UpdateAvailable);
}

TEST (InstallerDownload, WithoutABrowserThePageIsNotReportedAsOpening)
{
    // The checker as the plug-in builds it, on a system whose search path holds only the
    // launchers a case puts there.
    platformtest::FakeLaunchers launchers;
    // Declared after the launchers whose folder it names, so the search path is put back before
    // they go.
    const platformtest::ScopedSearchPath path (launchers.path());
    TestRig rig;
    rig.writeState ("{\"lastCheck\": " + juce::String (startOfTime - day) + ", \"lastAttempt\": 0, \"latest\": \"1.0.120\"}");
    // Names under .invalid never resolve. That does not matter here, as the address is only passed
    // to a launcher.
    auto o = rig.options ("https://release.invalid");
    // Replaces the rig's browser function with the one of the standard options, which is what this
    // test is about.
    o.openBrowser = UpdateChecker::Options::standard().openBrowser;

    // Each call builds a new checker, so the message can only come from that call and not from an
    // earlier case.
    const auto pageMessage = [&o] {
        UpdateChecker c (o);
        c.loadState();
        c.openDownloadPage();
        EXPECT_EQ (c.getState(), UpdateState::UpdateFailed);
        return c.getStatusMessage();
    };

    EXPECT_EQ (pageMessage(), "Could not open the download page"); // no launcher at all
    launchers.add ("xdg-open", 3);                                 // an opener without a browser
    EXPECT_EQ (pageMessage(), "Could not open the download page");
    // The failing xdg-open is still on the path, so success here means that the checker goes on to
    // another launcher after a failure.
    launchers.add ("firefox", 0);
    EXPECT_EQ (pageMessage(), "The installer opens in your browser");
    EXPECT_EQ (launchers.record ("firefox").loadFileAsString(), "https://release.invalid/dl/kv5r/win/1.0.120?via=plugin");
}

TEST (InstallerDownload, StalledDownloadRunsIntoItsDeadline)
{
    DownloadRig rig ([&rig] {
        auto r = bytesReply (rig.package());
        // The server stops after 300000 bytes but keeps the connection, so nothing except the
        // checker's own time limit, cut to 300 ms below, can end the wait.
        r.stallAfter = 300000;
        return r;
    });
    auto c = rig.makeChecker ([] (UpdateChecker::Options& o) { o.downloadStallMs = 300; });
    c->startDownload();
    settle (*c);
    EXPECT_EQ (c->getState(), UpdateState::UpdateFailed);
    EXPECT_EQ (c->getStatusMessage(), "Download failed");
    EXPECT_EQ (rig.leftInDownloads(), 0);
}

TEST (UpdateCheckerDestruction, StalledServerDoesNotHoldItUp)
{
    // Mid-download: the last handle goes while the server holds back the rest.
    {
        DownloadRig rig ([&rig] {
            auto r = bytesReply (rig.package());
            r.stallAfter = 500000;
            return r;
        });
        auto c = rig.makeChecker();
        c->startDownload();
        // Waits up to five seconds for the first progress, so that the destruction below falls in
        // the middle of a transfer.
        for (int i = 0; i < 500 && c->getPercent() == 0; ++i)
            juce::Thread::sleep (10);
        EXPECT_GT (c->getPercent(), 0);

        const auto start = juce::Time::getMillisecondCounter();
        c.reset();
        // The difference is unsigned, so it stays right even when the millisecond counter wraps
        // round between the two readings.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        // The thread's run must be over by the time the destructor returns, not left going on its
        // own with a dead checker.
        EXPECT_TRUE (rig.runReturned.load());
        EXPECT_EQ (rig.leftInDownloads(), 0);
    }

    // Mid-reply of the release query, with the checker's own deadlines far away.
    for (const bool beforeReply : { true, false })
    {
        TestRig rig;
        // Declared before the checker, whose callback writes to it during destruction.
        std::atomic<bool> runReturned { false };
        LoopbackReleaseServer server ([beforeReply] (const juce::String&) {
            auto r = jsonReply ("{\"version\": \"1.0.120\"}");
            // The first round holds back the whole reply, the second stalls once it has begun, so
            // the thread is caught in two different waits.
            r.stallBeforeReply = beforeReply;
            r.stallAfter = beforeReply ? -1 : 5;
            return r;
        });
        auto o = rig.options (server.origin());
        o.onRunReturned = [&runReturned] { runReturned = true; };
        auto c = std::make_unique<UpdateChecker> (o);
        c->requestCheck (true);
        for (int i = 0; i < 500 && server.requests().isEmpty(); ++i)
            juce::Thread::sleep (10);
        // The server having the request does not yet mean that the checker is waiting for the
        // reply; the pause gives it time to get there.
        juce::Thread::sleep (100);
        EXPECT_TRUE (c->isThreadRunning());

        const auto start = juce::Time::getMillisecondCounter();
        c.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        EXPECT_TRUE (runReturned.load());
    }
}
