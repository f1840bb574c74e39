#include "JsonGuard.h"

namespace tnl::platform
{

int jsonNestingDepth (const juce::String& text)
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
            deepest = juce::jmax (deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return deepest;
}

juce::var parseGuardedJson (const juce::String& text, int maxDepth)
{
    if (jsonNestingDepth (text) > maxDepth)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

juce::String readTextHead (const juce::File& file, int maxBytes)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block, maxBytes);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

} // namespace tnl::platform
