#pragma once

// JSON from outside (state files, server replies, package manifests, controller lines) goes
// through this guard before the framework's parser:
// - the parser recurses once per nesting level and overflows the stack on deeply nested input,
//   so text nested deeper than a limit is refused unparsed;
// - text that is not well-formed UTF-8 is refused (the framework's decoder could step past the
//   end of it).

#include <juce_core/juce_core.h>

namespace tnl::platform
{

// Deepest bracket nesting ('[' and '{' outside strings) of a JSON text.
int jsonNestingDepth (const juce::String& text);

// Parses text as JSON; a void var when it is nested deeper than maxDepth, is not well-formed
// UTF-8 or is not valid JSON.
juce::var parseGuardedJson (const juce::String& text, int maxDepth = 32);

// The same for bytes that have not become text yet.
juce::var parseGuardedJson (const void* bytes, size_t size, int maxDepth = 32);

// True for a JSON object (the framework also calls arrays objects).
bool isJsonObject (const juce::var& value);

} // namespace tnl::platform
