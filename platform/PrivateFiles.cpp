/*
 * Makes private folders and writes new files through a buffer with a sticky error state. Bytes go
 * from write() into the buffer, and drain() passes them to the descriptor when it is full, on
 * flushToDisk() or on destruction. The destructor cannot report a failure, so callers learn the
 * outcome from flushToDisk().
 */
#include "PrivateFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tnl::platform
{

juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix)
{
    if (! parent.isDirectory())
        return {};

    // mkdtemp replaces the six X's in place, so afterwards this string holds the folder's real
    // name.
    auto pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    // mkdtemp already makes the folder 0700; say it again in case of an odd umask handling.
    ::chmod (pattern.c_str(), S_IRWXU);
    return juce::File (juce::String (pattern));
}

PrivateFileWriter::PrivateFileWriter (const juce::File& file)
    : buffer (bufferSize)
{
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

PrivateFileWriter::~PrivateFileWriter()
{
    if (fd >= 0)
    {
        drain();
        ::close (fd);
    }
}

bool PrivateFileWriter::drain()
{
    for (size_t done = 0; done < used && ! error;)
    {
        const auto n = ::write (fd, buffer.get() + done, used - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = true;
        else
            done += (size_t) n;
    }
    // The buffer is emptied even after an error, so the destructor does not try those bytes again.
    used = 0;
    return ! failed();
}

bool PrivateFileWriter::write (const void* data, size_t size)
{
    if (failed())
        return false;

    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        // Drains only when more bytes are waiting: a first write of 20000 bytes sends 16384 and
        // leaves 3616 buffered.
        if (used == bufferSize && ! drain())
            return false;
        const auto n = juce::jmin (size, bufferSize - used);
        std::memcpy (buffer.get() + used, bytes, n);
        used += n;
        bytes += n;
        size -= n;
    }
    return true;
}

bool PrivateFileWriter::flushToDisk()
{
    if (! drain())
        return false;
    if (::fsync (fd) != 0)
        error = true;
    return ! failed();
}

} // namespace tnl::platform
