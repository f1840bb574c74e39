#pragma once

// The fixed facts of the controller link that the plug-in and the controller application share:
// the application name the controller's greeting carries, and the framing limits of a line.

#include <cstddef>

namespace brovane::link
{
/** The "app" value of the controller's {"t": "welcome"} greeting; seven characters. */
inline constexpr const char* controllerAppName = "KV5RCTL";

/** Deepest bracket nesting a received line may have before it is dropped unparsed. */
inline constexpr int maxJsonDepth = 32;
/** Characters (code points) a greeting may hold without a line feed. */
inline constexpr int maxGreetingChars = 8192;
/** Bytes the receive buffer may hold without a line feed before it is discarded. */
inline constexpr std::size_t maxReceiveBytes = 1048576;
/** Lines and bytes the outgoing queue holds at most. */
inline constexpr std::size_t maxQueuedLines = 2000;
inline constexpr std::size_t maxQueuedBytes = (std::size_t) 64 * 1024 * 1024;
/** Largest bridge.json that is read at all. */
inline constexpr long long maxSettingsFileBytes = 64 * 1024;
} // namespace brovane::link
