// libFuzzer target over the update checker's state reader: the input is the content of
// "update.json". A record that reads may hold only what the reader gives (times from 0 to 2^53,
// a valid version or nothing), and must read back unchanged from the file the checker writes.
// With KV5R_FUZZ_WRITE_SEEDS=<folder> set, start-up first writes state files there.
#include "FuzzSupport.h"

#include "update/UpdateStateFile.h"
#include "update/UpdateVersion.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr const char* fuzzer = "update state fuzzer";

juce::File stateFile()
{
    // Where the checker keeps it, under the HOME the run was given.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Brovane").getChildFile ("KV-5R").getChildFile ("update.json");
}

void writeBytes (const juce::File& file, const uint8_t* data, size_t size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        kv5rfuzz::fail (fuzzer, "cannot write the state file");
    for (size_t done = 0; done < size;)
    {
        const auto n = ::write (fd, data + done, size - done);
        if (n <= 0)
            kv5rfuzz::fail (fuzzer, "cannot write the state file");
        done += (size_t) n;
    }
    ::close (fd);
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    const auto seed = folder.getChildFile ("written.json");
    tnl::upd::writeUpdateStateFile (seed, { 1750000000123, 1750000000456, "1.0.120" });
    tnl::upd::writeUpdateStateFile (folder.getChildFile ("first-run.json"), {});
    folder.getChildFile ("by-hand.json").replaceWithText (R"({"lastCheck": 1.75e12, "lastAttempt": -1, "latest": "1.0.114.7", "checkedBy": "1.0.114"})");
}

void checkRecord (const tnl::upd::UpdateStateRecord& r)
{
    constexpr juce::int64 top = (juce::int64) 1 << 53;
    if (r.lastCheck < 0 || r.lastCheck > top || r.lastAttempt < 0 || r.lastAttempt > top)
        kv5rfuzz::fail (fuzzer, "a time stamp outside 0..2^53 was read");
    if (r.latest.isNotEmpty() && ! tnl::upd::isValidVersion (r.latest))
        kv5rfuzz::fail (fuzzer, "an invalid version was read");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    stateFile().getParentDirectory().createDirectory();
    if (const char* seeds = std::getenv ("KV5R_FUZZ_WRITE_SEEDS"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seeds)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = stateFile();
    writeBytes (file, data, size);

    tnl::upd::UpdateStateRecord record;
    if (! tnl::upd::readUpdateStateFile (file, record))
        return 0;
    checkRecord (record);

    if (! tnl::upd::writeUpdateStateFile (file, record))
        kv5rfuzz::fail (fuzzer, "a record read could not be written");
    tnl::upd::UpdateStateRecord again;
    if (! tnl::upd::readUpdateStateFile (file, again) || again.lastCheck != record.lastCheck
        || again.lastAttempt != record.lastAttempt || again.latest != record.latest)
        kv5rfuzz::fail (fuzzer, "a record read does not survive its own write and read");
    return 0;
}
