#pragma once

// JSON from outside (state files, server replies, package manifests, controller lines) goes
// through this guard before the framework's parser:
// - the parser recurses once per nesting level and overflows the stack on deeply nested input,
//   so text nested deeper than a limit is refused unparsed;
// - it searches an object's members linearly for every member it adds, so an object of many
//   thousand members takes seconds; a caller that knows its files can refuse such objects;
// - text that is not well-formed UTF-8 is refused (the framework's decoder could step past the
//   end of it);
// - the framework's writer escapes a character outside the Basic Multilingual Plane as two
//   \uXXXX surrogate halves, which its reader leaves apart: the guard joins them again.

#include <juce_core/juce_core.h>

#include <limits>

namespace tnl::platform
{

inline constexpr int anyNumberOfMembers = std::numeric_limits<int>::max();

// Deepest bracket nesting ('[' and '{' outside strings) of a JSON text.
int jsonNestingDepth (const juce::String& text);

// Parses text as JSON; a void var when it is nested deeper than maxDepth, has an object of more
// than maxObjectMembers members, is not well-formed UTF-8 or is not valid JSON.
juce::var parseGuardedJson (const juce::String& text, int maxDepth = 32, int maxObjectMembers = anyNumberOfMembers);

// The same for bytes that have not become text yet.
juce::var parseGuardedJson (const void* bytes, size_t size, int maxDepth = 32, int maxObjectMembers = anyNumberOfMembers);

// True for a JSON object (the framework also calls arrays objects).
bool isJsonObject (const juce::var& value);

} // namespace tnl::platform
