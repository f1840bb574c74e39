// The checker's two jobs on its worker thread (the release query and the installer download
// with its verification), the message-thread operations that start a download, start the
// installer or fall back to the browser, and the connection routine both jobs share.
//
// Every blocking step can be ended from outside: a job's connection is published as
// currentStream, which destruction and the job's deadline cancel, and every loop asks for the
// exit signal. Redirects are followed here, one hop at a time, so that each hop's address is
// checked before anything is sent to it.
#include "UpdateChecker.h"

#include "InstallerVerification.h"
#include "ReleaseService.h"
#include "UpdateVersion.h"
#include "platform/JsonGuard.h"
#include "platform/PrivateFiles.h"

namespace tnl::upd
{
namespace
{
constexpr juce::int64 minimumInstallerBytes = 1048576;    // 1 MiB
constexpr juce::int64 maximumInstallerBytes = 1073741824; // 1 GiB
constexpr int maximumReplyBytes = 65536;

const juce::String unreachableMessage ("Could not reach the update server");
const juce::String downloadFailedMessage ("Download failed");
const juce::String invalidPackageMessage ("The downloaded package is not a valid Brovane installer");

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Progress in whole percent, 0 when the total is not known; 64-bit, so large downloads
// cannot overflow.
int progressPercent (juce::int64 received, juce::int64 total)
{
    if (total <= 0)
        return 0;
    return (int) juce::jmin<juce::int64> (100, received * 100 / total);
}
} // namespace

// The time limits of one job: a deadline for the whole job and, optionally, a limit on the
// time between two pieces of progress. A small thread watches them and cancels the job's
// connection when one passes, so that a read that blocks returns.
class UpdateChecker::JobDeadline : private juce::Thread
{
public:
    JobDeadline (UpdateChecker& c, int totalMs, int stallMs)
        : juce::Thread ("KV-5R update deadline")
        , checker (c)
        , start (juce::Time::getMillisecondCounterHiRes())
        , lastProgress (start)
        , total (totalMs)
        , stall (stallMs)
    {
        startThread();
    }

    ~JobDeadline() override
    {
        signalThreadShouldExit();
        notify();
        stopThread (2000);
    }

    void noteProgress() { lastProgress = juce::Time::getMillisecondCounterHiRes(); }
    bool hasPassed() const { return passed.load(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            const auto t = juce::Time::getMillisecondCounterHiRes();
            if (t - start >= total || (stall > 0 && t - lastProgress.load() >= stall))
            {
                passed = true;
                checker.cancelCurrentStream();
                return;
            }
            wait (20);
        }
    }

    UpdateChecker& checker;
    const double start;
    std::atomic<double> lastProgress;
    const double total, stall;
    std::atomic<bool> passed { false };
};

void UpdateChecker::cancelCurrentStream()
{
    const juce::ScopedLock sl (streamLock);
    if (currentStream != nullptr)
        currentStream->cancel();
}

void UpdateChecker::releaseStream (std::unique_ptr<juce::WebInputStream>& stream)
{
    {
        const juce::ScopedLock sl (streamLock);
        if (currentStream == stream.get())
            currentStream = nullptr;
    }
    stream.reset();
}

std::unique_ptr<juce::WebInputStream> UpdateChecker::openStream (const juce::String& url, int connectMs,
                                                                 int redirectLimit, JobDeadline& deadline)
{
    auto address = url;
    for (int hop = 0; hop <= redirectLimit; ++hop)
    {
        if (! isPermittedAddress (address, options.loopbackHttp))
            return nullptr;

        auto stream = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
        stream->withConnectionTimeout (connectMs).withNumRedirectsToFollow (0);
        {
            const juce::ScopedLock sl (streamLock);
            currentStream = stream.get();
        }

        if (threadShouldExit() || deadline.hasPassed() || ! stream->connect (nullptr) || threadShouldExit() || deadline.hasPassed())
        {
            releaseStream (stream);
            return nullptr;
        }

        const int status = stream->getStatusCode();
        if (status == 200)
            return stream;

        const auto location = stream->getResponseHeaders()["Location"];
        releaseStream (stream);
        if (! isRedirect (status))
            return nullptr;

        address = resolveRedirect (address, location);
    }
    return nullptr; // one redirect more than allowed
}

void UpdateChecker::checkForUpdate()
{
    JobDeadline deadline (*this, options.queryDeadlineMs, 0);
    juce::MemoryBlock reply;

    if (auto stream = openStream (releaseQueryUrl (options.releaseHost), options.queryConnectMs, 2, deadline))
    {
        char buffer[4096];
        while (! threadShouldExit() && ! deadline.hasPassed() && (int) reply.getSize() < maximumReplyBytes)
        {
            const int n = stream->read (buffer, (int) sizeof (buffer));
            if (n <= 0)
                break;
            reply.append (buffer, (size_t) n);
        }
        if (deadline.hasPassed())
            reply.reset();
        releaseStream (stream);
    }

    if (threadShouldExit())
        return;

    const auto parsed = tnl::platform::parseGuardedJson (reply.getData(), reply.getSize());
    const bool isObject = tnl::platform::isJsonObject (parsed);
    const auto version = isObject ? parsed["version"].toString() : juce::String();
    const bool wasStarted = previousState.load() == (int) UpdateState::InstallerStarted;

    if (isValidVersion (version))
    {
        lastCheck = now();
        bool same = false;
        {
            const juce::ScopedLock sl (stateLock);
            same = version == latest;
            latest = version;
        }
        saveState();

        auto next = isNewerVersion (version, thisBuildVersion) ? UpdateState::UpdateAvailable : UpdateState::UpToDate;
        if (wasStarted && same)
            next = UpdateState::InstallerStarted;
        setState (next);
        return;
    }

    if (isObject && parsed["error"].toString() == "NO_RELEASE")
    {
        lastCheck = now();
        saveState();
        setState (wasStarted ? UpdateState::InstallerStarted : UpdateState::UpToDate);
        return;
    }

    const int before = previousState.load();
    auto next = UpdateState::Idle;
    if (manual.load())
        next = UpdateState::CheckFailed;
    else if (before == (int) UpdateState::UpdateAvailable || before == (int) UpdateState::InstallerStarted)
        next = (UpdateState) before;
    setStateWithMessage (next, unreachableMessage);
}

void UpdateChecker::startDownload()
{
    const int s = state.load();
    if (isThreadRunning() || s == (int) UpdateState::Downloading || s == (int) UpdateState::Verifying)
        return;

    const auto version = getLatestVersion();
    if (! isValidVersion (version))
        return;

    auto folder = options.downloadFolder;
    if (folder == juce::File())
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
        if (! folder.isDirectory() || ! folder.hasWriteAccess())
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    // The installer lands in a fresh folder of our own, so nothing else can be there first.
    const auto privateFolder = folder.hasWriteAccess() ? tnl::platform::createPrivateFolder (folder, "KV-5R-update-")
                                                       : juce::File();
    if (privateFolder == juce::File())
    {
        openDownloadPage();
        return;
    }

    {
        const juce::ScopedLock sl (stateLock);
        targetFile = privateFolder.getChildFile ("KV-5R-" + version + ".exe");
        verifiedInstaller = {};
    }
    percent = 0;
    job = 1;
    setState (UpdateState::Downloading);
    startThread();
}

void UpdateChecker::failDownload (const juce::File& partial, const juce::File& target, const juce::String& message)
{
    partial.deleteFile();
    target.deleteFile();
    target.getParentDirectory().deleteFile(); // our private folder, once it is empty
    if (message.isNotEmpty())
        setStateWithMessage (UpdateState::UpdateFailed, message);
}

void UpdateChecker::downloadInstaller()
{
    const auto target = getTargetFile();
    const auto url = downloadPageUrl();
    if (target == juce::File() || url.isEmpty())
    {
        setStateWithMessage (UpdateState::UpdateFailed, downloadFailedMessage);
        return;
    }

    const auto partial = target.getSiblingFile (target.getFileName() + "."
                                                + juce::String::toHexString ((juce::int64) (juce::uint32) juce::Random::getSystemRandom().nextInt())
                                                + ".part");

    JobDeadline deadline (*this, options.downloadDeadlineMs, options.downloadStallMs);
    bool complete = false;
    // The written file, held open from here on: it is verified and started through this
    // descriptor, so whatever later happens to its name, the bytes checked are the bytes run.
    tnl::platform::HeldFile installer;

    if (auto stream = openStream (url, options.downloadConnectMs, 5, deadline))
    {
        const auto total = stream->getTotalLength(); // 0 or less: not reported
        tnl::platform::PrivateFileWriter out (partial);

        if (out.openedOk())
        {
            juce::HeapBlock<char> buffer (65536);
            juce::int64 received = 0;

            while (! threadShouldExit() && ! stream->isExhausted() && received <= maximumInstallerBytes)
            {
                const int n = stream->read (buffer.get(), 65536);
                if (n <= 0 || ! out.write (buffer.get(), (size_t) n))
                    break;
                received += n;
                deadline.noteProgress();

                const int p = progressPercent (received, total);
                if (p != percent.load())
                {
                    percent = p;
                    triggerAsyncUpdate();
                }
            }

            out.flushToDisk();
            complete = ! out.failed() && ! threadShouldExit() && ! deadline.hasPassed() && ! stream->isError()
                       && received >= minimumInstallerBytes && received <= maximumInstallerBytes
                       && (total <= 0 || received == total);
            if (complete)
            {
                installer = tnl::platform::HeldFile::reopen (out.descriptor());
                complete = installer.isValid();
            }
        }
        releaseStream (stream);
    }

    // Told to exit: no state change, nothing left behind.
    if (threadShouldExit() || ! complete)
    {
        failDownload (partial, target, threadShouldExit() ? juce::String() : downloadFailedMessage);
        return;
    }

    // Checked while it is still the partial file; only a verified installer takes the target
    // name.
    setState (UpdateState::Verifying);
    const auto package = installer.createInputStream();
    const bool verified = verifyInstallerPackage (*package, thisBuildVersion, options.trustedKeys,
                                                  [this] { return threadShouldExit(); });

    if (threadShouldExit() || ! verified)
    {
        failDownload (partial, target, threadShouldExit() ? juce::String() : invalidPackageMessage);
        return;
    }

    if ((target.exists() && ! target.deleteFile()) || ! partial.moveFileTo (target))
    {
        failDownload (partial, target, downloadFailedMessage);
        return;
    }

    {
        const juce::ScopedLock sl (stateLock);
        verifiedInstaller = std::move (installer);
    }
    openInstallerPending = true;
    triggerAsyncUpdate();
}

void UpdateChecker::openInstaller()
{
    tnl::platform::HeldFile installer;
    juce::File target;
    {
        const juce::ScopedLock sl (stateLock);
        installer = std::move (verifiedInstaller);
        target = targetFile;
    }
    if (target == juce::File() || ! target.existsAsFile() || ! installer.isValid())
    {
        setState (UpdateState::UpdateAvailable);
        return;
    }

    if (options.startInstaller && options.startInstaller (installer, target))
        setState (UpdateState::InstallerStarted);
    else
        openDownloadPage();
}

void UpdateChecker::openDownloadPage()
{
    const auto url = downloadPageUrl();
    const bool opened = url.isNotEmpty() && options.openBrowser && options.openBrowser (juce::URL (url));
    setStateWithMessage (UpdateState::UpdateFailed,
                         opened ? "The installer opens in your browser" : "Could not open the download page");
}

} // namespace tnl::upd
