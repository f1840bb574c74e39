#include "JsonGuard.h"

#include "Utf8Text.h"

#include <cstring>
#include <limits>

namespace tnl::platform
{
namespace
{
// One pass over the bytes (up to the first zero byte): the deepest bracket nesting, or the
// first depth above maxDepth. Brackets, quotes and backslashes are ASCII and never part of a
// multi-byte UTF-8 sequence, so bytes can be walked one by one.
int nestingDepth (const char* bytes, size_t size, int maxDepth)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    const char* const end = bytes + size;

    for (const char* p = bytes; p < end && *p != 0; ++p)
    {
        const char c = *p;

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
            deepest = juce::jmax (deepest, ++depth);
            if (depth > maxDepth)
                return deepest;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return deepest;
}

juce::var parseWithin (const juce::String& text, int depth, int maxDepth)
{
    if (depth > maxDepth)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}
} // namespace

// A string's bytes are counted by strlen: the framework's own count decodes the text, and steps
// past its end just as its decoder does when the bytes are not well-formed.
int jsonNestingDepth (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return nestingDepth (bytes, std::strlen (bytes), std::numeric_limits<int>::max());
}

juce::var parseGuardedJson (const juce::String& text, int maxDepth)
{
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    if (! isWellFormedUtf8 (bytes, size))
        return {};
    return parseWithin (text, nestingDepth (bytes, size, maxDepth), maxDepth);
}

juce::var parseGuardedJson (const void* bytes, size_t size, int maxDepth)
{
    const auto text = textFromUtf8 (bytes, size);
    if (! text.has_value())
        return {};
    return parseWithin (*text, nestingDepth (static_cast<const char*> (bytes), size, maxDepth), maxDepth);
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

} // namespace tnl::platform
