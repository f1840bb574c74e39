#pragma once

// JSON parsing for text that comes from outside: nesting is counted first, so a deeply nested
// line cannot exhaust the stack of the framework's recursive parser.

#include <juce_core/juce_core.h>

#include <string>

namespace brovane::link
{
/** The deepest bracket nesting of a text outside string literals (a backslash inside a string
    escapes the next character). Stops counting once maxDepth is exceeded. */
int jsonNestingDepth (const juce::String& text, int maxDepth);

/** The framework's JSON parse of the text when it nests at most 32 deep; otherwise, and for
    malformed text, the undefined value. Anything after the first complete value is ignored. */
juce::var parseGuardedJson (const juce::String& text);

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
        returns them decoded as UTF-8; false when the buffer holds no line feed. */
    bool takeLine (juce::String& line);

    /** Code points in the buffer (bytes that do not continue a UTF-8 sequence). */
    std::size_t countCharacters() const noexcept;

private:
    std::string bytes;
};
} // namespace brovane::link
