#pragma once

// Files a local process could put where the plug-in reads: FIFOs, links to devices, raw bytes.
// A reader that opens a FIFO without a writer blocks for good; finishesWithin runs a read on a
// thread of its own and, when it has not finished in time, opens the FIFO for writing so that
// the stuck read returns and the test can fail instead of hanging.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace hostile
{
inline bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

inline bool makeLink (const juce::File& link, const char* target)
{
    link.getParentDirectory().createDirectory();
    link.deleteFile();
    return ::symlink (target, link.getFullPathName().toRawUTF8()) == 0;
}

inline bool writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

// Runs read on a thread; true when it returned within ms milliseconds.
template <typename Read>
bool finishesWithin (int ms, Read&& read, const juce::File& fifo = {})
{
    auto done = std::async (std::launch::async, std::forward<Read> (read));
    if (done.wait_for (std::chrono::milliseconds (ms)) == std::future_status::ready)
        return true;

    // A reader blocked in open() returns once a writer has come and gone.
    while (done.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
        if (fifo != juce::File())
            if (const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
    return false;
}
} // namespace hostile
