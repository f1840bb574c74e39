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
    bool escapedSurrogates = false; // a \uD800..\uDFFF escape inside a string
};

bool isSurrogateEscape (const char* p, const char* end)
{
    // p points after "\u": surrogates are D800 to DFFF.
    return end - p >= 2 && (p[0] == 'd' || p[0] == 'D') && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[1]) >= 8;
}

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
            {
                escaped = false;
                if (c == 'u' && isSurrogateEscape (p + 1, end))
                    shape.escapedSurrogates = true;
            }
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

bool holdsEncodedSurrogate (const juce::String& s)
{
    // A surrogate written as UTF-8 starts with 0xED followed by 0xA0 to 0xBF.
    for (auto* p = reinterpret_cast<const unsigned char*> (s.toRawUTF8()); *p != 0; ++p)
        if (p[0] == 0xed && p[1] >= 0xa0 && p[1] <= 0xbf)
            return true;
    return false;
}

juce::String joinSurrogates (const juce::String& s)
{
    juce::String joined;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c >= 0xd800 && c <= 0xdbff && *p >= 0xdc00 && *p <= 0xdfff)
            c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);
        else if (c >= 0xd800 && c <= 0xdfff)
            c = 0xfffd; // half a pair stands for a character that is not there
        joined += c;
    }
    return joined;
}

// Joins the surrogate halves in every string value (member names stay as they are: none of
// this system's files has a name outside the Basic Multilingual Plane).
void joinSurrogatePairs (juce::var& value)
{
    if (value.isString())
    {
        if (holdsEncodedSurrogate (value.toString()))
            value = joinSurrogates (value.toString());
    }
    else if (auto* array = value.getArray())
    {
        for (auto& item : *array)
            joinSurrogatePairs (item);
    }
    else if (auto* object = value.getDynamicObject())
    {
        auto& members = object->getProperties();
        for (int i = 0; i < members.size(); ++i)
            joinSurrogatePairs (*members.getVarPointerAt (i));
    }
}

juce::var parseMeasured (const juce::String& text, const JsonShape& shape)
{
    if (shape.tooDeep || shape.tooManyMembers)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    if (shape.escapedSurrogates)
        joinSurrogatePairs (result);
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
