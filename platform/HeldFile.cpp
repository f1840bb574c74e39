#include "HeldFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tnl::platform
{
namespace
{
// Reads with pread, so the position is this stream's own and the descriptor's offset is
// never used.
class DescriptorInputStream : public juce::InputStream
{
public:
    explicit DescriptorInputStream (int descriptor)
        : fd (descriptor) {}

    juce::int64 getTotalLength() override
    {
        struct stat st
        {
        };
        return ::fstat (fd, &st) == 0 ? (juce::int64) st.st_size : -1;
    }

    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jmax<juce::int64> (0, newPosition);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        int done = 0;
        while (done < maxBytesToRead)
        {
            const auto n = ::pread (fd, static_cast<char*> (destBuffer) + done, (size_t) (maxBytesToRead - done), (off_t) position);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += (int) n;
            position += n;
        }
        return done;
    }

private:
    const int fd;
    juce::int64 position = 0;
};
} // namespace

HeldFile::~HeldFile()
{
    if (fd >= 0)
        ::close (fd);
}

HeldFile::HeldFile (HeldFile&& other) noexcept
    : fd (std::exchange (other.fd, -1))
{
}

HeldFile& HeldFile::operator= (HeldFile&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);
        fd = std::exchange (other.fd, -1);
    }
    return *this;
}

HeldFile HeldFile::reopen (int descriptor)
{
    if (descriptor < 0)
        return {};

    // The descriptor's entry under /proc is the open file itself, not a path that is looked up
    // again (and it must be followed, so no O_NOFOLLOW here).
    const auto entry = "/proc/self/fd/" + std::to_string (descriptor);
    HeldFile held (::open (entry.c_str(), O_RDONLY | O_CLOEXEC));

    struct stat st
    {
    };
    if (! held.isValid() || ::fstat (held.fd, &st) != 0 || ! S_ISREG (st.st_mode))
        return {};
    return held;
}

std::unique_ptr<juce::InputStream> HeldFile::createInputStream() const
{
    if (! isValid())
        return {};
    return std::make_unique<DescriptorInputStream> (fd);
}

} // namespace tnl::platform
