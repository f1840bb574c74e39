/*
 * Stores the checker's times and latest version as a small JSON file and reads them back with
 * limits on size and values. A file that cannot be read or is not a JSON object fails as a whole
 * and leaves the record untouched, while a bad field only falls back to 0 or empty.
 */
#include "UpdateStateFile.h"

#include "UpdateVersion.h"
#include "platform/BoundedTextFile.h"
#include "platform/JsonGuard.h"

namespace tnl::upd
{
namespace
{
constexpr size_t maxFileBytes = 65536;
// 2 to the power 53, up to which a double holds every whole number exactly, so both number forms
// share one range.
constexpr juce::int64 largestExactInteger = (juce::int64) 1 << 53;
} // namespace

juce::int64 readTimeStamp (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
    {
        const auto n = (juce::int64) value;
        return n >= 0 && n <= largestExactInteger ? n : 0;
    }

    if (value.isDouble())
    {
        const auto d = (double) value;
        // The range is tested before the cast, which is undefined for a double that does not fit.
        // 1.7e12 gives 1700000000000, while 1.5 gives 0.
        if (std::isfinite (d) && d >= 0.0 && d <= (double) largestExactInteger && std::floor (d) == d)
            return (juce::int64) d;
    }

    return 0;
}

bool readUpdateStateFile (const juce::File& file, UpdateStateRecord& record)
{
    const auto read = tnl::platform::readBoundedTextFile (file, maxFileBytes);
    if (! read.ok())
        return false;

    const auto parsed = tnl::platform::parseGuardedJson (read.text);
    if (! tnl::platform::isJsonObject (parsed))
        return false;

    record.lastCheck = readTimeStamp (parsed["lastCheck"]);
    record.lastAttempt = readTimeStamp (parsed["lastAttempt"]);

    const auto latest = parsed["latest"].toString();
    // An empty version makes loadState offer no update, while the times still count.
    record.latest = isValidVersion (latest) ? latest : juce::String();
    return true;
}

juce::String updateStateFileText (const UpdateStateRecord& record)
{
    // The var built below takes shared ownership of this object and frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("lastCheck", record.lastCheck);
    object->setProperty ("lastAttempt", record.lastAttempt);
    object->setProperty ("latest", record.latest);
    object->setProperty ("checkedBy", juce::String (thisBuildVersion));

    const auto text = juce::JSON::toString (juce::var (object), false, 15);
    // Existing pairs are reduced to a plain newline first; otherwise they would end up with two
    // carriage returns.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool writeUpdateStateFile (const juce::File& file, const UpdateStateRecord& record)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the replacement, as Windows may refuse to move
        // a file that is still open.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        const auto text = updateStateFileText (record);
        if (! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        // Buffered bytes are written out here, so a full disk may show up only in the status read
        // afterwards.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace tnl::upd
