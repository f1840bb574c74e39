#pragma once

// Files that only the current user may touch: a fresh folder of mode 0700 and a new file of
// mode 0600 that is never an existing file or a symbolic link (O_CREAT | O_EXCL | O_NOFOLLOW).
// Downloads land here before anything checks or starts them.

#include <juce_core/juce_core.h>

namespace tnl::platform
{

// Creates a new folder named prefix + six random characters inside parent, mode 0700;
// an invalid File when that fails.
juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix);

// A new private file written through a 16 KiB buffer; every failure sticks in failed().
class PrivateFileWriter
{
public:
    explicit PrivateFileWriter (const juce::File& file);
    ~PrivateFileWriter();

    bool openedOk() const noexcept { return fd >= 0; }
    // The open descriptor (write-only), or -1; it stays the writer's.
    int descriptor() const noexcept { return fd; }
    bool failed() const noexcept { return fd < 0 || error; }

    // Appends bytes; false once anything failed.
    bool write (const void* data, size_t size);
    // Writes the buffer out and asks the system to put the file on the disk.
    bool flushToDisk();

private:
    bool drain();

    int fd = -1;
    bool error = false;
    juce::HeapBlock<char> buffer;
    size_t used = 0;
    static constexpr size_t bufferSize = 16384;

    JUCE_DECLARE_NON_COPYABLE (PrivateFileWriter)
};

} // namespace tnl::platform
