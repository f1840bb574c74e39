/*
 * Screens JSON text by counting its brackets in a plain loop before the recursive parser sees it,
 * and cuts lines out of a byte buffer. The parser runs only when the count stays within the limit,
 * which bounds its recursion. The buffer gives up a line only once its line feed has arrived.
 */
#include "GuardedJson.h"

#include "BridgeProtocol.h"

namespace brovane::link
{
int jsonNestingDepth (const juce::String& text, int maxDepth)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // Counting ends at the first bracket past the limit: with maxDepth 2, "[[[[" returns
            // 3, which is enough for the caller to refuse the text.
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > maxDepth)
                break;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return deepest;
}

juce::var parseGuardedJson (const juce::String& text)
{
    if (jsonNestingDepth (text, maxJsonDepth) > maxJsonDepth)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

bool LineBuffer::takeLine (juce::String& line)
{
    const auto end = bytes.find ('\n');
    if (end == std::string::npos)
        return false;

    line = juce::String::fromUTF8 (bytes.data(), (int) end);
    bytes.erase (0, end + 1);
    return true;
}

std::size_t LineBuffer::countCharacters() const noexcept
{
    std::size_t n = 0;
    for (const char c : bytes)
        if ((static_cast<unsigned char> (c) & 0xc0) != 0x80)
            ++n;
    return n;
}
} // namespace brovane::link
