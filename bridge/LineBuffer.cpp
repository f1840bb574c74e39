/*
 * Cuts whole lines from the front of a byte buffer and counts its characters without decoding
 * them.
 */
#include "LineBuffer.h"

#include "platform/Utf8Text.h"

namespace brovane::link
{
bool LineBuffer::takeLine (juce::String& line)
{
    const auto end = bytes.find ('\n');
    if (end == std::string::npos)
        return false;

    line = tnl::platform::textFromUtf8 (bytes.data(), end).value_or (juce::String());
    bytes.erase (0, end + 1);
    return true;
}

std::size_t LineBuffer::countCharacters() const noexcept
{
    std::size_t n = 0;
    // The two bytes C3 A9 count once, because A9 has the continuation pattern 10xxxxxx.
    for (const char c : bytes)
        if ((static_cast<unsigned char> (c) & 0xc0) != 0x80)
            ++n;
    return n;
}
} // namespace brovane::link
