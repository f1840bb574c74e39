#pragma once

// Line framing of the controller link. Received JSON goes through the platform layer's guarded
// parse (tnl::platform::parseGuardedJson), which refuses text nested deeper than 32 levels.

#include <juce_core/juce_core.h>

#include <string>

namespace brovane::link
{
/** Splits line-feed framed bytes into lines. Bytes are kept as they arrive and only whole lines
    are decoded, so a UTF-8 character split across two reads survives. */
class LineBuffer
{
public:
    void append (const char* data, std::size_t size) { bytes.append (data, size); }
    std::size_t size() const noexcept { return bytes.size(); }
    void clear() noexcept { bytes.clear(); }
    bool hasLineFeed() const noexcept { return bytes.find ('\n') != std::string::npos; }

    /** Takes the bytes before the first line feed (and the line feed) out of the buffer and
        returns them decoded as UTF-8; false when the buffer holds no line feed. A line that is
        not well-formed UTF-8 comes out empty, so it is dropped as an empty line is. */
    bool takeLine (juce::String& line);

    /** Code points in the buffer (bytes that do not continue a UTF-8 sequence). */
    std::size_t countCharacters() const noexcept;

private:
    std::string bytes;
};
} // namespace brovane::link
