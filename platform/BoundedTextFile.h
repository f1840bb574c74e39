#pragma once

// Reading a text file that someone else may have put in place (settings, state, presets): only
// a regular file is read, through one open descriptor, and never more than a limit, whatever its
// size said. A FIFO would block the reader and a device such as /dev/zero never ends; both count
// as unreadable (they are never even opened when the path already names them). The bytes must be
// well-formed UTF-8; a leading UTF-8 byte-order mark is left out.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace tnl::platform
{

// Which file a path named when it was read: a file replaced by another (a rename over it) or
// rewritten in place has another identity.
struct FileIdentity
{
    juce::uint64 device = 0, inode = 0;
    juce::int64 size = -1, modifiedNs = 0;

    bool operator== (const FileIdentity& other) const noexcept;
    bool operator!= (const FileIdentity& other) const noexcept { return ! operator== (other); }
};

enum class TextFileStatus
{
    read,
    missing,    // nothing at the path (or the path is empty)
    notRegular, // a folder, FIFO, device or socket
    tooLarge,   // more bytes than the limit
    failed,     // could not be opened or read
    notText     // not well-formed UTF-8, or holds a zero byte
};

struct TextFileRead
{
    TextFileStatus status = TextFileStatus::missing;
    juce::String text;     // the whole file when status is read
    FileIdentity identity; // of what the path named (once read: the file read, after reading)

    bool ok() const noexcept { return status == TextFileStatus::read; }
};

// Reads a regular file of at most maxBytes bytes as UTF-8 text (symbolic links followed).
TextFileRead readBoundedTextFile (const juce::File& file, size_t maxBytes);

// The identity of what the path names now; nothing when nothing is there.
std::optional<FileIdentity> fileIdentity (const juce::File& file);

} // namespace tnl::platform
