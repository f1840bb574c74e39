#include "PresetFileIO.h"

#include "platform/BoundedTextFile.h"
#include "platform/JsonGuard.h"

namespace presets
{
juce::var parseJsonGuarded (const juce::String& text, int maxDepth)
{
    return tnl::platform::parseGuardedJson (text, maxDepth, maxPresetObjectMembers);
}

juce::var readJsonFile (const juce::File& file)
{
    const auto read = tnl::platform::readBoundedTextFile (file, maxPresetFileBytes);
    return read.ok() ? parseJsonGuarded (read.text) : juce::var();
}

bool replaceWithTextChecked (const juce::File& target, const juce::String& text)
{
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    const auto* utf8 = crlf.toRawUTF8();
    const auto size = crlf.getNumBytesAsUTF8();

    // A short name of its own: one made from the target's name (as the framework makes it) can
    // pass the 255-byte limit of a file name when the target's name is close to it.
    const auto temporaryName = ".kv5r-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    juce::TemporaryFile temporary (target, target.getParentDirectory().getNonexistentChildFile (temporaryName, ".tmp", false));
    bool written = false;
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.openedOk())
        {
            written = out.write (utf8, size);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // A short write (a full disk, a file-size limit) can leave the stream's status clean.
    written = written && temporary.getFile().getSize() == (juce::int64) size;
    if (! written)
        return false; // the temporary file goes with its owner

    return temporary.overwriteTargetFileWithTemporary();
}

juce::String toSingleLineJson (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}
} // namespace presets
