#include "JsonGuard.h"

#include "Utf8Text.h"

#include <cstring>
#include <vector>

namespace tnl::platform
{
namespace
{
struct JsonShape
{
    int deepest = 0;
    bool tooDeep = false;
    bool tooManyMembers = false;
};

// One pass over the bytes (up to the first zero byte). Brackets, quotes, colons and backslashes
// are ASCII and never part of a multi-byte UTF-8 sequence, so bytes can be walked one by one.
// An object's members are its colons at its own level.
JsonShape measure (const char* bytes, size_t size, int maxDepth, int maxObjectMembers)
{
    JsonShape shape;
    std::vector<int> members;
    int depth = 0;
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
            shape.deepest = juce::jmax (shape.deepest, ++depth);
            if (depth > maxDepth)
            {
                shape.tooDeep = true;
                return shape;
            }
            if ((int) members.size() <= depth)
                members.resize ((size_t) depth + 1);
            members[(size_t) depth] = 0;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c == ':' && depth > 0 && ++members[(size_t) depth] > maxObjectMembers)
        {
            shape.tooManyMembers = true;
            return shape;
        }
    }

    return shape;
}

juce::var parseMeasured (const juce::String& text, const JsonShape& shape)
{
    if (shape.tooDeep || shape.tooManyMembers)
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
    return measure (bytes, std::strlen (bytes), std::numeric_limits<int>::max(), anyNumberOfMembers).deepest;
}

juce::var parseGuardedJson (const juce::String& text, int maxDepth, int maxObjectMembers)
{
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    if (! isWellFormedUtf8 (bytes, size))
        return {};
    return parseMeasured (text, measure (bytes, size, maxDepth, maxObjectMembers));
}

juce::var parseGuardedJson (const void* bytes, size_t size, int maxDepth, int maxObjectMembers)
{
    const auto text = textFromUtf8 (bytes, size);
    if (! text.has_value())
        return {};
    return parseMeasured (*text, measure (static_cast<const char*> (bytes), size, maxDepth, maxObjectMembers));
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

} // namespace tnl::platform
