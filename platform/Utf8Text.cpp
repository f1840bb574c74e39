/*
 * Measures and checks UTF-8 byte by byte, and turns bytes into a juce::String only after that
 * check. The other two functions rest on wellFormedUtf8Length, which gives a length, or nothing
 * for malformed input. The length falls short of size at a zero byte or a cut-off last sequence,
 * so comparing it with size rejects both.
 */
#include "Utf8Text.h"

namespace tnl::platform
{

std::optional<size_t> wellFormedUtf8Length (const void* data, size_t size) noexcept
{
    const auto* text = static_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size && text[i] != 0)
    {
        const unsigned lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        juce::uint32 value = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, value = lead & 0x1f, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, value = lead & 0x0f, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, value = lead & 0x07, smallest = 0x10000;
        else
            return std::nullopt;

        for (size_t k = 1; k <= extra; ++k)
        {
            // i still stands at the lead byte here, so the bytes 41 E2 82 give 1.
            if (i + k >= size || text[i + k] == 0)
                return i; // cut off by the end
            if ((text[i + k] & 0xc0) != 0x80)
                return std::nullopt;
            value = (value << 6) | (text[i + k] & 0x3f);
        }
        // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused.
        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return std::nullopt;
        i += extra + 1;
    }
    return i;
}

bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto length = wellFormedUtf8Length (data, size);
    return length.has_value() && *length == size;
}

std::optional<juce::String> textFromUtf8 (const void* data, size_t size)
{
    // fromUTF8 takes an int length, so the size is checked before the cast.
    if (size > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (data, size))
        return std::nullopt;
    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

} // namespace tnl::platform
