#pragma once

// Text from outside (files, controller lines, server replies) arrives as bytes. The framework's
// UTF-8 strings take any bytes, and its decoder steps over a string's terminator when the bytes
// end inside a multi-byte sequence, so outside bytes become a juce::String only once they are
// known to be well-formed UTF-8.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace tnl::platform
{

// The number of leading bytes that form well-formed UTF-8 (RFC 3629: shortest forms only, no
// surrogates, nothing past U+10FFFF), up to the first zero byte; a sequence cut off by the end
// is left out. Nothing when a byte sequence before that is malformed.
std::optional<size_t> wellFormedUtf8Length (const void* data, size_t size) noexcept;

// True when all size bytes are well-formed UTF-8 without a zero byte.
bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

// The bytes as text; nothing when they are not well-formed UTF-8 or hold a zero byte.
std::optional<juce::String> textFromUtf8 (const void* data, size_t size);

} // namespace tnl::platform
