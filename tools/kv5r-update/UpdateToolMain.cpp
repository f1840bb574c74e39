// kv5r-update: the update checker against a stand-in release service on this machine.
//
//     kv5r-update make-demo DIR [--version V]
//         writes a demo release into DIR: a signing key, release.json, and dl/V, a signed
//         installer that writes DIR/installer-started when it runs; prints the public key
//     kv5r-update serve DIR [--port P]
//         serves DIR on 127.0.0.1: /releases/kv5r/win answers DIR/release.json, and
//         /dl/kv5r/win/V answers DIR/dl/V; prints "listening on ORIGIN", then each request
//     kv5r-update run --release-host http://127.0.0.1:P --trust-key HEX [--data DIR] [--downloads DIR]
//         runs a forced check, downloads an offered update, verifies and starts it, printing
//         every state and the chip's text; ends at the installer's start or a failure
#include "LoopbackReleaseServer.h"
#include "PackageSigner.h"
#include "update/ReleaseService.h"
#include "update/UpdateChecker.h"
#include "update/UpdateChipContent.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
// Returns the argument that follows name, or fallback when name is missing or comes last: "--port
// 80" gives "80", a lone trailing "--port" gives the fallback.
juce::String option (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// getChildFile returns an absolute path unchanged, so both relative and absolute arguments work.
juce::File folderArg (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Lays out the files that serve() looks up: release.json names the version, and the package is
// stored in dl under that same version as its file name.
int makeDemo (const juce::StringArray& args)
{
    const auto dir = folderArg (args[1]);
    const auto version = option (args, "--version", "1.0.120");
    if (! dir.getChildFile ("dl").createDirectory())
    {
        std::cerr << "kv5r-update: cannot create " << dir.getFullPathName() << "\n";
        return 1;
    }

    const auto key = tnl::sign::SigningKey::generate();
    key.save (dir.getChildFile ("demo-key.pem"));

    // Only the version is set; length and digest keep their defaults, which signedPackage fills
    // from the payload.
    tnl::sign::ManifestFields fields;
    fields.version = version;
    const auto payload = tnl::sign::demoInstallerPayload (dir.getChildFile ("installer-started"), 1200000);
    const auto package = tnl::sign::signedPackage (key, payload, fields);
    dir.getChildFile ("dl").getChildFile (version).replaceWithData (package.getData(), package.getSize());
    dir.getChildFile ("release.json").replaceWithText ("{\"version\": \"" + version + "\"}\n");
    // Removes a marker left by an earlier run, so that finding one later means this demo's
    // installer has run.
    dir.getChildFile ("installer-started").deleteFile();

    std::cout << key.publicKeyHex() << "\n";
    return 0;
}

// Set by the signal handlers and polled by serve(). It sits at namespace scope because a handler
// passed to std::signal cannot capture anything.
std::atomic<bool> interrupted { false };

int serve (const juce::StringArray& args)
{
    const auto dir = folderArg (args[1]);
    // The handler runs on the server's thread while this function sleeps below, so it holds its
    // own copy of dir.
    tnl::standin::LoopbackReleaseServer server (
        [dir] (const juce::String& target) {
            tnl::standin::ServerReply reply;
            // The query is dropped before matching, since the addresses built by releaseQueryUrl
            // and installerDownloadUrl both carry one.
            const auto path = target.upToFirstOccurrenceOf ("?", false, false);
            juce::File file;
            if (path == "/releases/kv5r/win")
                file = dir.getChildFile ("release.json");
            else if (path.startsWith ("/dl/kv5r/win/"))
            {
                // Only a plain file name inside DIR/dl is ever served.
                const auto name = path.fromFirstOccurrenceOf ("/dl/kv5r/win/", false, false);
                // A slash is not in the allowed set and a leading dot is refused, so
                // "../demo-key.pem" and ".." leave file unset and end as a 404.
                if (name.isNotEmpty() && name.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ._-")
                    && ! name.startsWithChar ('.'))
                    file = dir.getChildFile ("dl").getChildFile (name);
            }

            // An unknown path, a missing file and a failed read all answer 404; otherwise the
            // status keeps its default of 200 and loadFileAsData has already filled the body.
            if (file == juce::File() || ! file.existsAsFile() || ! file.loadFileAsData (reply.body))
                reply.status = 404;
            std::cout << "serve: GET " << target << " -> " << reply.status << std::endl;
            return reply;
        },
        option (args, "--port", "0").getIntValue());

    if (! server.isListening())
    {
        std::cerr << "kv5r-update: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << "listening on " << server.origin() << std::endl;

    std::signal (SIGTERM, [] (int) { interrupted = true; });
    std::signal (SIGINT, [] (int) { interrupted = true; });
    // The signal handlers only set the flag. Returning from here destroys server, which joins its
    // thread.
    while (! interrupted)
        juce::Thread::sleep (50);
    return 0;
}

// Prints the checker's state and chip text. It is called both as a listener and directly from the
// loop in run(), and its finished flag is what ends that loop.
struct Printer : tnl::upd::UpdateChecker::Listener
{
    explicit Printer (tnl::upd::UpdateChecker& c)
        : checker (c) {}

    void updateCheckerChanged() override
    {
        const int s = (int) checker.getState();
        const auto chip = tnl::upd::updateChipContent (s, checker.isManual(), checker.getLatestVersion(),
                                                       checker.getStatusMessage(), checker.getPercent());
        const auto line = "state " + juce::String (s) + "  chip \"" + chip.text + "\""
                          + (chip.tooltip.isNotEmpty() ? "  tooltip \"" + chip.tooltip + "\"" : juce::String());
        // The loop in run() calls this about every 20 ms, so a line equal to the previous one is
        // dropped.
        if (line != lastLine)
            std::cout << line << std::endl;
        lastLine = line;
        // Worked out afresh on each call, even when nothing was printed, so it follows the current
        // state and does not latch.
        finished = s == 2 || s == 7 || s == 8 || s == 9;
    }

    tnl::upd::UpdateChecker& checker;
    juce::String lastLine;
    bool finished = false;
};

// Drives one check, and a download if one is offered, from this thread by pumping the message loop
// until the printer sees a final state or a minute has passed.
int run (const juce::StringArray& args)
{
    const auto host = option (args, "--release-host");
    // Both tests are needed: the first also accepts any https host, which the prefix test refuses,
    // while the prefix alone would accept a longer host name that merely begins with 127.0.0.1.
    if (! tnl::upd::isPermittedAddress (host, true) || ! host.startsWith ("http://127.0.0.1"))
    {
        std::cerr << "kv5r-update: --release-host must be http://127.0.0.1:PORT\n";
        return 2;
    }

    // Declared before the checker so that the message manager exists for the checker's whole life.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Only the unique temporary name is wanted: a folder is created there, as the default place
    // for data and downloads.
    const juce::TemporaryFile scratch;
    scratch.getFile().createDirectory();

    auto options = tnl::upd::UpdateChecker::Options::standard();
    options.releaseHost = host;
    options.loopbackHttp = true;
    options.dataFolder = args.contains ("--data") ? folderArg (option (args, "--data")) : scratch.getFile().getChildFile ("data");
    options.downloadFolder = args.contains ("--downloads") ? folderArg (option (args, "--downloads")) : scratch.getFile();
    // Replaces opening a real browser: the address is printed and success is reported, so a run
    // opens no window.
    options.openBrowser = [] (const juce::URL& url) {
        std::cout << "(would open " << url.toString (true) << " in the browser)" << std::endl;
        return true;
    };

    const auto keyHex = option (args, "--trust-key");
    // 64 hex digits make the 32 key bytes. The key is added to those standard() supplies; with any
    // other length nothing is added.
    if (keyHex.length() == 64)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (keyHex);
        tnl::platform::PackageKey key;
        // loadFromHexString skips characters that are not hex digits, so bytes can hold fewer than
        // 32; the copy is limited to what is there.
        std::memcpy (key.publicKey.data(), bytes.getData(), juce::jmin<size_t> (32, bytes.getSize()));
        key.displayName = "Tarnel Release Signer";
        options.trustedKeys.push_back (key);
    }

    // Kept outside the inner block so that printer and checker are destroyed before the return,
    // while the message manager is still alive.
    int result = 1;
    {
        tnl::upd::UpdateChecker checker (options);
        checker.loadState();
        Printer printer (checker);
        // The listener is added before the check is requested, so it is in place for the first
        // change.
        checker.addListener (&printer);
        checker.requestCheck (true);

        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        bool downloadAsked = false;
        while (! printer.finished && juce::Time::getMillisecondCounter() < giveUp)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            // Polling also sets finished when a final state was reached without a separate
            // callback.
            printer.updateCheckerChanged(); // also the short states between two updates
            // Like a click on the chip once it offers the update.
            if (! downloadAsked && checker.getState() == tnl::upd::UpdateState::UpdateAvailable && ! checker.isThreadRunning())
            {
                downloadAsked = true;
                checker.startDownload();
            }
        }

        // The printer is destroyed before the checker, so it must be unregistered first.
        checker.removeListener (&printer);
        const int s = (int) checker.getState();
        if (s == (int) tnl::upd::UpdateState::InstallerStarted)
            std::cout << "installer started: " << checker.getTargetFile().getFullPathName() << std::endl;
        // Exit code 0 means the installer started or the build is already up to date; other
        // states, including one still in progress when the minute runs out, give 1.
        result = s == (int) tnl::upd::UpdateState::InstallerStarted || s == (int) tnl::upd::UpdateState::UpToDate ? 0 : 1;
    }
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // make-demo and serve read their folder from args[1], hence the size check; run takes only
    // named options.
    if (args.size() >= 2 && args[0] == "make-demo")
        return makeDemo (args);
    if (args.size() >= 2 && args[0] == "serve")
        return serve (args);
    if (args.size() >= 1 && args[0] == "run")
        return run (args);

    std::cerr << "usage: kv5r-update make-demo DIR [--version V]\n"
                 "       kv5r-update serve DIR [--port P]\n"
                 "       kv5r-update run --release-host http://127.0.0.1:P --trust-key HEX [--data DIR] [--downloads DIR]\n";
    return 2;
}
