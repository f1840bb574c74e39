// The release query against a stand-in release service on 127.0.0.1: the rate limits on a
// clock the test sets, the reply table, and the redirect rules.
#include "UpdateTestKit.h"

using namespace updtest;

namespace
{
// Writes the state file's text by hand, with times in milliseconds. An empty latest stands for no
// known release.
juce::String stateJson (juce::int64 lastCheck, juce::int64 lastAttempt, const juce::String& latest = {})
{
    return "{\"lastCheck\": " + juce::String (lastCheck) + ", \"lastAttempt\": " + juce::String (lastAttempt)
           + ", \"latest\": \"" + latest + "\", \"checkedBy\": \"1.0.114\"}";
}

// Captures the reply by value, so the handler stays valid after the temporary it was made from is
// gone.
LoopbackReleaseServer::Handler always (ServerReply reply)
{
    return [reply] (const juce::String&) { return reply; };
}
} // namespace

TEST (UpdateRateLimits, DayAfterSuccessSixHoursAfterAnyAttempt)
{
    TestRig rig;
    LoopbackReleaseServer server (always (jsonReply ("{\"version\": \"1.0.114\"}")));
    // A day is 86400000 ms and six hours are 21600000 ms. The last success is 1 ms short of its
    // limit and the last attempt 1 ms past its own, so only the daily limit can hold this query
    // back.
    rig.writeState (stateJson (startOfTime - 86399999, startOfTime - 21600001));
    UpdateChecker c (rig.options (server.origin()));
    c.loadState();

    c.requestCheck (false); // 23:59:59.999 after the last success
    EXPECT_FALSE (c.isThreadRunning());
    EXPECT_EQ (c.getState(), UpdateState::Idle);
    EXPECT_EQ (server.requests().size(), 0);

    *rig.now += 1; // a full day
    c.requestCheck (false);
    EXPECT_EQ (c.getState(), UpdateState::Checking);
    // The attempt is noted and saved when the query starts, before any answer, so a query that
    // never finishes counts towards the six hours too.
    EXPECT_EQ (c.getLastAttempt(), *rig.now);
    EXPECT_EQ (readStateFile (rig.stateFile())["lastAttempt"], juce::var (rig.now->load()));
    settle (c);
    EXPECT_EQ (c.getState(), UpdateState::UpToDate);
    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_EQ (c.getLastCheck(), *rig.now);

    // The attempt limit alone.
    TestRig rig2;
    // The other way round: two days since the last success clear the daily limit, while 21599999
    // ms since the last attempt are 1 ms too few.
    rig2.writeState (stateJson (startOfTime - 2 * day, startOfTime - 21599999));
    UpdateChecker c2 (rig2.options (server.origin()));
    c2.loadState();
    c2.requestCheck (false);
    EXPECT_FALSE (c2.isThreadRunning());
    *rig2.now += 1;
    c2.requestCheck (false);
    settle (c2);
    // Both rigs share one server, so this counts the first rig's query as well.
    EXPECT_EQ (server.requests().size(), 2);
}

TEST (UpdateRateLimits, FailedAutomaticQueryBlocksSixHoursForcedIgnoresLimits)
{
    TestRig rig;
    LoopbackReleaseServer server (always (jsonReply ("{}", 500)));
    UpdateChecker c (rig.options (server.origin()));
    c.loadState();

    c.requestCheck (false); // first run: nothing known
    settle (c);
    // An automatic failure returns to Idle without showing an error state, though the message is
    // kept for whoever asks.
    EXPECT_EQ (c.getState(), UpdateState::Idle);
    EXPECT_EQ (c.getStatusMessage(), "Could not reach the update server");
    // A failed query is an attempt but not a check, so from here on only the six-hour limit
    // applies.
    EXPECT_EQ (c.getLastCheck(), 0);

    *rig.now += 6 * hour - 1;
    c.requestCheck (false);
    EXPECT_FALSE (c.isThreadRunning());
    *rig.now += 1;
    c.requestCheck (false);
    settle (c);
    // One query at the first run and one when the six hours were full; the request 1 ms earlier
    // never reached the server.
    EXPECT_EQ (server.requests().size(), 2);

    // Forced: straight after an attempt, still a query; a manual failure shows.
    c.requestCheck (true);
    // The clock has not moved since the last attempt, so an automatic request would be held back
    // here.
    EXPECT_EQ (c.getState(), UpdateState::Checking);
    settle (c);
    EXPECT_EQ (c.getState(), UpdateState::CheckFailed);
    EXPECT_EQ (server.requests().size(), 3);

    // ... but not while downloading or verifying.
    for (auto busy : { UpdateState::Downloading, UpdateState::Verifying })
    {
        // The state is only set, with no download behind it, so a running thread could only be a
        // query that should not have started.
        c.setState (busy);
        c.requestCheck (true);
        EXPECT_FALSE (c.isThreadRunning());
        EXPECT_EQ (c.getState(), busy);
    }
    EXPECT_EQ (server.requests().size(), 3);
}

TEST (UpdateRateLimits, TimesInTheFutureDoNotBlock)
{
    TestRig rig;
    LoopbackReleaseServer server (always (jsonReply ("{\"version\": \"1.0.114\"}")));
    // Thirty days ahead, as after a clock was set back. The time passed comes out negative and so
    // below both limits; a plain comparison would block queries for a month.
    rig.writeState (stateJson (startOfTime + 30 * day, startOfTime + 30 * day));
    UpdateChecker c (rig.options (server.origin()));
    c.loadState();
    c.requestCheck (false);
    settle (c);
    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_EQ (c.getState(), UpdateState::UpToDate);
}

TEST (UpdateRateLimits, WithoutAReleaseServiceOnlyAForcedCheckRunsAndFails)
{
    TestRig rig;
    UpdateChecker c (rig.options ({}));
    c.loadState();
    c.requestCheck (false);
    EXPECT_FALSE (c.isThreadRunning());
    EXPECT_EQ (c.getState(), UpdateState::Idle);
    // Without a service the automatic request does not count as an attempt, so nothing is saved.
    EXPECT_FALSE (rig.stateFile().exists());

    c.requestCheck (true);
    settle (c);
    EXPECT_EQ (c.getState(), UpdateState::CheckFailed);
    EXPECT_EQ (c.getStatusMessage(), "Could not reach the update server");
    EXPECT_EQ (c.downloadPageUrl(), "");
}

TEST (ReleaseQuery, AnswersGiveTheirStates)
{
    struct Case
    {
        const char* reply;
        UpdateState expected;
        const char* latest;
    };
    // The running version is 1.0.114. The older 1.0.100 offers no update but is still stored as
    // the latest, whereas NO_RELEASE leaves the 1.0.110 from the state file in place.
    for (const auto& k : { Case { "{\"version\": \"1.0.120\"}", UpdateState::UpdateAvailable, "1.0.120" },
                           Case { "{\"version\": \"1.0.114\"}", UpdateState::UpToDate, "1.0.114" },
                           Case { "{\"version\": \"1.0.100\"}", UpdateState::UpToDate, "1.0.100" },
                           Case { "{\"error\": \"NO_RELEASE\"}", UpdateState::UpToDate, "1.0.110" } })
    {
        TestRig rig;
        LoopbackReleaseServer server (always (jsonReply (k.reply)));
        // Ten days clear both limits, so the automatic query goes out.
        rig.writeState (stateJson (startOfTime - 10 * day, startOfTime - 10 * day, "1.0.110"));
        UpdateChecker c (rig.options (server.origin()));
        c.loadState();
        c.requestCheck (false);
        settle (c);

        EXPECT_EQ (c.getState(), k.expected) << k.reply;
        EXPECT_EQ (c.getLatestVersion(), juce::String (k.latest)) << k.reply;
        const auto saved = readStateFile (rig.stateFile());
        EXPECT_EQ (saved["latest"].toString(), juce::String (k.latest)) << k.reply;
        // Each of these answers counts as a successful check, NO_RELEASE included. The test's
        // clock stands still, so the time is exactly startOfTime.
        EXPECT_EQ ((juce::int64) saved["lastCheck"], startOfTime) << k.reply;
        EXPECT_EQ (server.requests(), juce::StringArray ("/releases/kv5r/win?v=1.0.114"));
    }
}

TEST (ReleaseQuery, FailuresShowOnlyWhenManual)
{
    ServerReply status500 = jsonReply ("{\"version\": \"1.0.120\"}", 500);
    ServerReply empty = jsonReply ("");
    // 60000 opening brackets, never closed: a parser that calls itself for each level would use up
    // a great deal of stack.
    ServerReply deep = jsonReply (juce::String::repeatedString ("[", 60000));
    ServerReply stalled = jsonReply ("");
    stalled.stallBeforeReply = true;
    // Replies that are not UTF-8 text: one ending inside a character, one with a surrogate.
    const auto bytes = [] (const char* text) { return bytesReply (juce::MemoryBlock (text, std::strlen (text))); };
    // Near misses count as failures too: the error code in lower case, a version with a suffix, a
    // version in an array instead of an object. So does a usable version sent with status 500.
    const std::vector<ServerReply> failures { jsonReply ("{\"error\": \"no_release\"}"), status500, empty,
                                              jsonReply ("<html>busy</html>"), jsonReply ("{\"version\": \"1.0.120-beta\"}"),
                                              jsonReply ("[\"1.0.120\"]"), deep, stalled,
                                              bytes ("{\"version\": \"1.0.120\"}\xf0"),
                                              bytes ("{\"version\": \"1.0.120\", \"note\": \"\xed\xa0\xbc\"}") };

    struct Start
    {
        bool manual;
        UpdateState before;
        UpdateState after;
    };
    // Ten failures from four starting points make forty rounds, each with its own rig and server,
    // so no state carries over.
    for (size_t f = 0; f < failures.size(); ++f)
        for (const auto& s : { Start { true, UpdateState::UpdateAvailable, UpdateState::CheckFailed },
                               Start { false, UpdateState::UpdateAvailable, UpdateState::UpdateAvailable },
                               Start { false, UpdateState::InstallerStarted, UpdateState::InstallerStarted },
                               Start { false, UpdateState::UpToDate, UpdateState::Idle } })
        {
            TestRig rig;
            LoopbackReleaseServer server (always (failures[f]));
            rig.writeState (stateJson (startOfTime - 2 * day, startOfTime - 2 * day, "1.0.120"));
            auto options = rig.options (server.origin());
            options.queryDeadlineMs = 300; // the stalled server runs into the job's deadline
            UpdateChecker c (options);
            c.loadState();
            // Comes after loadState(), which would otherwise put its own state over the one the
            // case starts from.
            c.setState (s.before);
            // Handles an update still pending from setState() now, so that it does not fall into
            // the query that follows.
            c.handleUpdateNowIfNeeded();

            c.requestCheck (s.manual);
            if (! s.manual && s.before != UpdateState::UpToDate)
            {
                EXPECT_EQ (c.getState(), s.before); // an automatic query keeps a known update on show
            }
            settle (c);
            EXPECT_EQ (c.getState(), s.after) << "failure " << f << " from " << (int) s.before;
            EXPECT_EQ (c.getStatusMessage(), "Could not reach the update server");
            // A failure leaves both the time of the last success and the known version as the
            // state file had them.
            EXPECT_EQ (c.getLastCheck(), startOfTime - 2 * day);
            EXPECT_EQ (c.getLatestVersion(), "1.0.120");
        }
}

TEST (ReleaseQuery, InstallerStartedStaysForTheSameVersionOnly)
{
    // The started installer was for 1.0.120. The same version, or no release, brings that state
    // back after the check; 1.0.121 is newer, so the update is offered again.
    for (const auto& [reply, expected] : { std::pair { "{\"version\": \"1.0.120\"}", UpdateState::InstallerStarted },
                                           std::pair { "{\"version\": \"1.0.121\"}", UpdateState::UpdateAvailable },
                                           std::pair { "{\"error\": \"NO_RELEASE\"}", UpdateState::InstallerStarted } })
    {
        TestRig rig;
        LoopbackReleaseServer server (always (jsonReply (reply)));
        rig.writeState (stateJson (startOfTime - 1 * day, startOfTime - 1 * day, "1.0.120"));
        UpdateChecker c (rig.options (server.origin()));
        c.loadState();
        c.setState (UpdateState::InstallerStarted);
        c.requestCheck (true);
        // The check hides the earlier state for a while, so the checker has to remember it to be
        // able to return to it.
        EXPECT_EQ (c.getState(), UpdateState::Checking);
        settle (c);
        EXPECT_EQ (c.getState(), expected) << reply;
    }
}

TEST (ReleaseQuery, RedirectsAreFollowedHereAndChecked)
{
    struct Case
    {
        // How many requests the server answers with a redirect before it gives the version.
        int redirects;
        juce::String (*where) (const juce::String& origin);
        bool loopbackHttp;
        UpdateState expected;
        // How many requests reach the server, which tells a redirect that was refused from one
        // that was followed and then failed.
        int requests;
    };
    const auto loopback = [] (const juce::String& origin) { return origin + "/next"; };
    const auto relative = [] (const juce::String&) { return juce::String ("/next"); };
    // This leads to the same machine and port, so a refusal is due to the rule on names and not to
    // an unreachable server.
    const auto named = [] (const juce::String& origin) { return origin.replace ("127.0.0.1", "localhost") + "/next"; };
    const auto plainHttp = [] (const juce::String&) { return juce::String ("http://updates.invalid/next"); };

    // With two redirects the third request gets the version. With three, the third request is
    // itself redirected and that redirect is not followed, so the count is 3 again but the check
    // fails.
    for (const auto& k : { Case { 2, loopback, true, UpdateState::UpdateAvailable, 3 },
                           Case { 1, relative, true, UpdateState::UpdateAvailable, 2 },
                           Case { 3, loopback, true, UpdateState::CheckFailed, 3 },    // a third redirect
                           Case { 1, named, true, UpdateState::CheckFailed, 1 },       // http to a name
                           Case { 1, plainHttp, true, UpdateState::CheckFailed, 1 },   // down to http
                           Case { 0, loopback, false, UpdateState::CheckFailed, 0 } }) // no test setting
    {
        TestRig rig;
        // Atomic because the handler can run on a thread other than the test's.
        std::atomic<int> served { 0 };
        juce::String origin;
        LoopbackReleaseServer server ([&] (const juce::String&) {
            return served++ < k.redirects ? redirectTo (k.where (origin)) : jsonReply ("{\"version\": \"1.0.120\"}");
        });
        // The server has an address only once it is built, so the handler holds a reference to
        // this string, which is filled before the first request.
        origin = server.origin();
        auto options = rig.options (origin);
        options.loopbackHttp = k.loopbackHttp;
        UpdateChecker c (options);
        // No state was loaded, and a forced check also brings failures out as CheckFailed, which
        // the cases rely on.
        c.requestCheck (true);
        settle (c);
        EXPECT_EQ (c.getState(), k.expected) << k.redirects << " " << k.where (origin);
        EXPECT_EQ (server.requests().size(), k.requests);
    }
}
