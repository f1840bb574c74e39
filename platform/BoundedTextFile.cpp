/*
 * Reads a small text file in stages: look at the path, open it, check what was opened, read up to
 * the limit, then check the encoding. Each stage that fails sets a status and returns early, while
 * the identity is refreshed from every successful look. The separate identity query uses the same
 * conversion, so its result can be compared with that of an earlier read.
 */
#include "BoundedTextFile.h"

#include "Utf8Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tnl::platform
{
namespace
{
FileIdentity identityFrom (const struct stat& s)
{
    FileIdentity id;
    id.device = (juce::uint64) s.st_dev;
    id.inode = (juce::uint64) s.st_ino;
    id.size = (juce::int64) s.st_size;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005.
    id.modifiedNs = (juce::int64) s.st_mtim.tv_sec * 1000000000 + (juce::int64) s.st_mtim.tv_nsec;
    return id;
}

bool isMissingError (int error)
{
    // ENOTDIR means that a parent in the path is not a folder, so nothing can exist at the path
    // either.
    return error == ENOENT || error == ENOTDIR;
}

// Closes the descriptor on every way out.
struct Descriptor
{
    // A negative value means nothing is open, so a failed open leaves nothing to close.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

// Reads the file's bytes into out, at most maxBytes + 1 of them (one more tells "too large").
bool readAtMost (int fd, size_t maxBytes, juce::int64 sizeHint, std::vector<char>& out)
{
    const size_t limit = maxBytes + 1;
    const size_t step = 65536;
    size_t used = 0;
    // The hint only sizes the first buffer. The spare byte lets a 100-byte file be read whole into
    // 101 bytes, with room left for the read that reports the end.
    out.resize (juce::jmin (limit, (size_t) juce::jmax ((juce::int64) 0, sizeHint) + 1));

    while (used < limit)
    {
        // Reached when the file holds more than the hint said. Growing here also keeps the
        // requested count above zero, so a result of 0 can only mean end of file.
        if (used == out.size())
            out.resize (juce::jmin (limit, used + step));
        const auto n = ::read (fd, out.data() + used, out.size() - used);
        // A signal interrupted the call before any data arrived; the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += (size_t) n;
    }
    out.resize (used);
    return true;
}
} // namespace

bool FileIdentity::operator== (const FileIdentity& other) const noexcept
{
    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
}

std::optional<FileIdentity> fileIdentity (const juce::File& file)
{
    struct stat s
    {
    };
    // Any stat failure gives no identity, not only a missing file.
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &s) != 0)
        return std::nullopt;
    return identityFrom (s);
}

TextFileRead readBoundedTextFile (const juce::File& file, size_t maxBytes)
{
    TextFileRead result;
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return result;

    // Looked at before opening: opening a device can have effects of its own.
    struct stat s
    {
    };
    if (::stat (path.toRawUTF8(), &s) != 0)
    {
        result.status = isMissingError (errno) ? TextFileStatus::missing : TextFileStatus::failed;
        return result;
    }
    result.identity = identityFrom (s);
    if (! S_ISREG (s.st_mode))
    {
        result.status = TextFileStatus::notRegular;
        return result;
    }

    // Without O_NONBLOCK, a FIFO swapped in since the look above would block the open itself.
    Descriptor d;
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    d.fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d.fd < 0)
    {
        result.status = isMissingError (errno) ? TextFileStatus::missing : TextFileStatus::failed;
        return result;
    }
    // The path may name something else since the first look, so the checks are repeated on the
    // descriptor, which stays tied to what was opened.
    if (::fstat (d.fd, &s) != 0)
    {
        result.status = TextFileStatus::failed;
        return result;
    }
    result.identity = identityFrom (s);
    if (! S_ISREG (s.st_mode))
    {
        result.status = TextFileStatus::notRegular;
        return result;
    }

    std::vector<char> bytes;
    // The second fstat comes after the read, so the identity includes changes of size or time made
    // up to then.
    if (! readAtMost (d.fd, maxBytes, (juce::int64) s.st_size, bytes) || ::fstat (d.fd, &s) != 0)
    {
        result.status = TextFileStatus::failed;
        return result;
    }
    result.identity = identityFrom (s);
    // With a limit of 10, an 11th byte is enough to land here; no partial text is returned.
    if (bytes.size() > maxBytes)
    {
        result.status = TextFileStatus::tooLarge;
        return result;
    }

    size_t start = 0;
    // The length test keeps the comparison inside the buffer for files under 3 bytes.
    if (bytes.size() >= 3 && std::memcmp (bytes.data(), "\xef\xbb\xbf", 3) == 0)
        start = 3;

    auto text = textFromUtf8 (bytes.data() + start, bytes.size() - start);
    if (! text.has_value())
    {
        result.status = TextFileStatus::notText;
        return result;
    }
    result.status = TextFileStatus::read;
    result.text = std::move (*text);
    return result;
}

} // namespace tnl::platform
