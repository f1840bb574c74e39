#pragma once

// A regular file held open by its descriptor. What is read from it, or started from it, is the
// file that was opened, whatever its name names by then: another process may rename or replace
// the name, but not the file behind the descriptor.

#include <juce_core/juce_core.h>

#include <memory>

namespace tnl::platform
{

class HeldFile
{
public:
    HeldFile() noexcept = default;
    ~HeldFile();
    HeldFile (HeldFile&& other) noexcept;
    HeldFile& operator= (HeldFile&& other) noexcept;

    // The file that an open descriptor refers to, opened again for reading through the
    // descriptor itself, so no name is looked up; invalid unless it is a regular file.
    static HeldFile reopen (int descriptor);

    bool isValid() const noexcept { return fd >= 0; }
    int descriptor() const noexcept { return fd; }

    // Its bytes as a seekable stream. Each stream reads at offsets of its own, so streams made
    // one after another never disturb each other.
    std::unique_ptr<juce::InputStream> createInputStream() const;

private:
    explicit HeldFile (int descriptor) noexcept
        : fd (descriptor) {}

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (HeldFile)
};

} // namespace tnl::platform
