// Version texts, and "update.json" as the checker reads and writes it: time stamps that are
// not plain whole numbers read 0, and malformed, deep or huge files load as a first run.
#include "UpdateTestKit.h"

#include "support/HostileFiles.h"

#include "update/UpdateStateFile.h"
#include "update/UpdateVersion.h"

using namespace updtest;

// Checks how version texts are compared and validated, and how the update state file is written,
// read and turned into the checker's starting state. The file functions are called on their own,
// then UpdateChecker::loadState runs on the same kinds of file to show that a refused one leaves
// the checker Idle with no last check and no latest version. Tests that touch the disk build a
// TestRig first: its destructor removes the folder, and its fixed clock makes the age of a check
// exact.
TEST (UpdateVersion, NewerAndValidTables)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool newer;
    };
    for (const auto& c : { Case { "1.0.120", "1.0.114", true }, Case { "1.1", "1.0.114", true },
                           Case { "2.0", "10.0", false }, Case { "10.0", "2.0", true },
                           Case { "1.0", "1.0.0", false }, Case { "1.0.0", "1.0", false },
                           Case { "1.0.114", "1.0.114", false }, Case { "1.0.114.1", "1.0.114", true } })
        EXPECT_EQ (tnl::upd::isNewerVersion (c.a, c.b), c.newer) << c.a << " over " << c.b;

    // The good texts have two to four parts of up to five digits. The bad ones step just past
    // that: one part, five parts, six digits, an empty part, a suffix, a leading space or a comma.
    for (const char* good : { "1.0", "1.0.114", "1.0.114.7", "99999.0", "12345.12345.12345.12345" })
        EXPECT_TRUE (tnl::upd::isValidVersion (good)) << good;
    for (const char* bad : { "", "1", "1.0.114.7.2", "1.0.120-beta", "1..2", "1.", ".1", "123456.1",
                             "123456789012345678901234", " 1.0", "1,0" })
        EXPECT_FALSE (tnl::upd::isValidVersion (bad)) << bad;
}

TEST (UpdateStateFile, TimeStampsOnlyAsWholeNumbersInRange)
{
    // 2^53 is the end of the range in which a double holds every whole number exactly. It is still
    // accepted itself, while top + 1 reads 0.
    const juce::int64 top = (juce::int64) 1 << 53;
    EXPECT_EQ (tnl::upd::readTimeStamp (juce::var ((juce::int64) 1750000000000)), 1750000000000);
    EXPECT_EQ (tnl::upd::readTimeStamp (juce::var (top)), top);
    EXPECT_EQ (tnl::upd::readTimeStamp (juce::var (1750000000000.0)), 1750000000000);
    // The text and the bool are refused by type, although a var would convert both to a number.
    for (const auto& bad : { juce::var (top + 1), juce::var ((juce::int64) -5), juce::var (1e300),
                             juce::var (std::numeric_limits<double>::infinity()), juce::var (std::nan ("")),
                             juce::var (12.5), juce::var ("1750000000000"), juce::var (true), juce::var() })
        EXPECT_EQ (tnl::upd::readTimeStamp (bad), 0) << bad.toString();
}

TEST (UpdateStateFile, WrittenInOrderWithCrLfAndReadBack)
{
    // The rig does not create its data folder, so the write has to succeed without one.
    TestRig rig;
    tnl::upd::UpdateStateRecord r { 1750000000123, 1750000000456, "1.0.120" };
    ASSERT_TRUE (tnl::upd::writeUpdateStateFile (rig.stateFile(), r));

    const auto text = rig.stateFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // With every CR LF pair taken out, a line feed still present would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // indexOf gives -1 for a missing key, so the rising chain from a >= 0 proves both the order
    // and that all four keys are there.
    const int a = text.indexOf ("\"lastCheck\""), b = text.indexOf ("\"lastAttempt\""),
              c = text.indexOf ("\"latest\""), d = text.indexOf ("\"checkedBy\"");
    EXPECT_TRUE (a >= 0 && a < b && b < c && c < d) << text;
    EXPECT_EQ (readStateFile (rig.stateFile())["checkedBy"].toString(), "1.0.114");

    tnl::upd::UpdateStateRecord back;
    ASSERT_TRUE (tnl::upd::readUpdateStateFile (rig.stateFile(), back));
    EXPECT_EQ (back.lastCheck, r.lastCheck);
    EXPECT_EQ (back.lastAttempt, r.lastAttempt);
    EXPECT_EQ (back.latest, "1.0.120");

    // Nothing of the temporary file is left beside it.
    EXPECT_EQ (rig.data().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (UpdateStateFile, BadFilesLoadAsAFirstRun)
{
    // The three texts hit different limits. The first opens 65536 arrays and closes none. The
    // second is valid JSON refused for its length, over 70000 characters. The third is short and
    // valid but nests 33 arrays inside the object.
    const juce::String deep = juce::String::repeatedString ("[", 65536);
    const juce::String huge = "{\"lastCheck\": 5, \"pad\": \"" + juce::String::repeatedString ("x", 70000) + "\"}";
    const juce::String nested33 = "{\"lastCheck\": 5, \"a\": " + juce::String::repeatedString ("[", 33)
                                  + juce::String::repeatedString ("]", 33) + "}";
    // "[1, 2]" parses as JSON but is not an object, so it is refused as well.
    for (const auto& text : { juce::String ("not json"), juce::String ("[1, 2]"), juce::String ("{\"lastCheck\": "),
                              deep, huge, nested33 })
    {
        TestRig rig;
        rig.writeState (text);
        tnl::upd::UpdateStateRecord r;
        // Only the first 40 characters go into a failure message, as some of these texts are tens
        // of thousands long.
        EXPECT_FALSE (tnl::upd::readUpdateStateFile (rig.stateFile(), r)) << text.substring (0, 40);

        UpdateChecker checker (rig.options ({}));
        checker.loadState();
        EXPECT_EQ (checker.getLastCheck(), 0);
        EXPECT_EQ (checker.getLatestVersion(), "");
        EXPECT_EQ (checker.getState(), UpdateState::Idle);
    }
}

// A FIFO (which blocked the load for good), a link to /dev/zero and bytes that are not UTF-8
// are unreadable files: a first run.
TEST (UpdateStateFile, OnlyARegularUtf8FileIsRead)
{
    const std::string recent = "{\"lastCheck\": " + std::to_string (startOfTime - day) + ", \"latest\": \"1.0.120\"}";
    // Each entry puts one kind of unreadable file at the given path. The third adds the first two
    // bytes of a three-byte UTF-8 sequence after complete JSON. The fourth puts C0 A2 inside a
    // string, an overlong form of the quote character 0x22, which UTF-8 forbids.
    const std::function<bool (const juce::File&)> cases[] = {
        [] (const juce::File& f) { return hostile::makeFifo (f); },
        [] (const juce::File& f) { return hostile::makeLink (f, "/dev/zero"); },
        [&] (const juce::File& f) { return hostile::writeBytes (f, recent + "\xe2\x82"); },
        [&] (const juce::File& f) { return hostile::writeBytes (f, recent.substr (0, recent.size() - 1) + ", \"x\": \"\xc0\xa2\"}"); }
    };

    // The good file itself loads.
    {
        // Shows that the unaltered text gives UpdateAvailable, so a refusal below comes from the
        // file type or the added bytes.
        TestRig rig;
        ASSERT_TRUE (hostile::writeBytes (rig.stateFile(), recent));
        UpdateChecker checker (rig.options ({}));
        checker.loadState();
        EXPECT_EQ (checker.getState(), UpdateState::UpdateAvailable);
    }

    for (size_t n = 0; n < std::size (cases); ++n)
    {
        TestRig rig;
        ASSERT_TRUE (cases[n](rig.stateFile())) << n;
        tnl::upd::UpdateStateRecord r;
        // Starts as true so that the check below passes only if the read really returned false.
        bool read = true;
        const auto readFile = [&] { read = tnl::upd::readUpdateStateFile (rig.stateFile(), r); };
        // Run under a time limit because opening a FIFO without a writer can block, and /dev/zero
        // never reaches an end.
        EXPECT_TRUE (hostile::finishesWithin (10000, readFile, rig.stateFile())) << n;
        EXPECT_FALSE (read) << n;

        UpdateChecker checker (rig.options ({}));
        const auto load = [&] { checker.loadState(); };
        EXPECT_TRUE (hostile::finishesWithin (10000, load, rig.stateFile())) << n;
        EXPECT_EQ (checker.getLastCheck(), 0) << n;
        EXPECT_EQ (checker.getLatestVersion(), "") << n;
        EXPECT_EQ (checker.getState(), UpdateState::Idle) << n;
    }
}

TEST (UpdateChecker, LoadStateShowsARecentNewerRelease)
{
    struct Case
    {
        // How long before the rig's clock the last check lies. A negative age puts it after "now".
        juce::int64 age;
        const char* latest;
        UpdateState expected;
        const char* kept;
    };
    // A stored release is shown only if it is newer and the check is recent: 3 days passes, 8 days
    // does not. A valid version is kept even when the state stays Idle, but "1.0.114.7.2" has five
    // parts and is dropped to an empty text.
    for (const auto& c : { Case { 3 * day, "1.0.120", UpdateState::UpdateAvailable, "1.0.120" },
                           Case { 8 * day, "1.0.120", UpdateState::Idle, "1.0.120" },
                           Case { 3 * day, "1.0.114", UpdateState::Idle, "1.0.114" },
                           Case { 3 * day, "1.0.114.7.2", UpdateState::Idle, "" },
                           Case { -2 * day, "1.0.120", UpdateState::Idle, "1.0.120" } }) // a check "in the future"
    {
        TestRig rig;
        // The 1e300 attempt is out of range and reads 0 without spoiling the other fields, so one
        // bad stamp does not make the whole file a first run.
        rig.writeState ("{\"lastCheck\": " + juce::String (startOfTime - c.age) + ", \"lastAttempt\": 1e300, \"latest\": \""
                        + c.latest + "\", \"checkedBy\": \"1.0.114\"}");
        UpdateChecker checker (rig.options ({}));
        checker.loadState();
        EXPECT_EQ (checker.getState(), c.expected) << c.latest << " " << c.age;
        EXPECT_EQ (checker.getLatestVersion(), juce::String (c.kept));
        EXPECT_EQ (checker.getLastCheck(), startOfTime - c.age);
        EXPECT_EQ (checker.getLastAttempt(), 0);
    }
}
