#pragma once

// Version texts of releases: dotted decimal numbers, compared part by part.

#include <juce_core/juce_core.h>

namespace tnl::upd
{

// This build's version: the reference of every "newer" decision, of the release query and of
// the state file.
inline constexpr const char* thisBuildVersion = "1.0.114";

// Not empty, at most 23 characters of "0123456789.", and 2 to 4 parts of 1 to 5 characters.
bool isValidVersion (const juce::String& version);

// True when a is newer than b: the first differing part (read as atoi reads it; a missing part
// counts 0) is greater in a. Equal texts, or texts that differ by trailing zeros, are not newer.
bool isNewerVersion (const juce::String& a, const juce::String& b);

} // namespace tnl::upd
