#pragma once

// What the update tests share: a checker wired to a temporary folder, a clock the test sets,
// a stand-in release service on 127.0.0.1, and signed demo installers.
#include "LoopbackReleaseServer.h"
#include "PackageSigner.h"
#include "update/UpdateChecker.h"

#include <gtest/gtest.h>

namespace updtest
{

using tnl::standin::LoopbackReleaseServer;
using tnl::standin::ServerReply;
using tnl::upd::UpdateChecker;
using tnl::upd::UpdateState;

constexpr juce::int64 day = 86400000;
constexpr juce::int64 hour = 3600000;
constexpr juce::int64 startOfTime = 1750000000000; // a fixed "now" the tests move from

struct TestRig
{
    juce::TemporaryFile root;
    std::shared_ptr<std::atomic<juce::int64>> now = std::make_shared<std::atomic<juce::int64>> (startOfTime);
    std::shared_ptr<juce::StringArray> browserOpened = std::make_shared<juce::StringArray>();
    tnl::sign::SigningKey key = tnl::sign::SigningKey::generate();
    juce::File marker;

    TestRig()
    {
        root.getFile().createDirectory();
        downloads().createDirectory();
        marker = root.getFile().getChildFile ("installer-started");
    }
    ~TestRig() { root.getFile().deleteRecursively(); }

    juce::File data() const { return root.getFile().getChildFile ("data"); }
    juce::File downloads() const { return root.getFile().getChildFile ("downloads"); }
    juce::File stateFile() const { return data().getChildFile ("update.json"); }

    UpdateChecker::Options options (const juce::String& host) const
    {
        UpdateChecker::Options o = UpdateChecker::Options::standard();
        o.dataFolder = data();
        o.downloadFolder = downloads();
        o.releaseHost = host;
        o.loopbackHttp = true;
        auto clock = now;
        o.clock = [clock] { return clock->load(); };
        o.trustedKeys = { { key.publicKey(), "Tarnel Release Signer" } };
        auto opened = browserOpened;
        o.openBrowser = [opened] (const juce::URL& url) {
            opened->add (url.toString (true));
            return true;
        };
        return o;
    }

    // A signed demo installer (1.2 MB) that writes the marker when it runs.
    juce::MemoryBlock package (const juce::String& version = "1.0.120") const
    {
        tnl::sign::ManifestFields fields;
        fields.version = version;
        return tnl::sign::signedPackage (key, payload(), fields);
    }
    juce::MemoryBlock payload() const { return tnl::sign::demoInstallerPayload (marker, 1200000); }

    void writeState (const juce::String& json) const
    {
        data().createDirectory();
        stateFile().replaceWithText (json);
    }

    // Number of files and folders left in the download folder.
    int leftInDownloads() const { return downloads().getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"); }
};

inline ServerReply jsonReply (const juce::String& text, int status = 200)
{
    ServerReply r;
    r.status = status;
    r.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return r;
}

inline ServerReply bytesReply (const juce::MemoryBlock& bytes)
{
    ServerReply r;
    r.body = bytes;
    return r;
}

inline ServerReply redirectTo (const juce::String& location)
{
    ServerReply r;
    r.status = 302;
    r.headers.set ("Location", location);
    return r;
}

// Lets the worker finish its job and the message thread deliver the updates (bounded, so a
// hang fails the test rather than the run).
inline void settle (UpdateChecker& c, int limitMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (c.isThreadRunning() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    c.handleUpdateNowIfNeeded();
    EXPECT_FALSE (c.isThreadRunning());
}

inline juce::var readStateFile (const juce::File& f)
{
    return juce::JSON::parse (f.loadFileAsString());
}

} // namespace updtest
