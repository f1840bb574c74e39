#pragma once

// Raw socket calls the bridge needs beyond juce::StreamingSocket: the framework sends with no
// flags (a write after the peer closed raises SIGPIPE and ends the host process) and leaves a
// connected socket blocking. These work on the socket's raw handle.

#include <cstddef>

namespace brovane::link
{
/** Puts the socket into non-blocking mode; false when that fails. */
bool makeNonBlocking (int handle) noexcept;

/** One send of up to size bytes that never raises SIGPIPE. Returns the bytes sent, or -1 with
    the error number in errorNumber (EAGAIN / EWOULDBLOCK when the socket buffer is full). */
long sendWithoutSignal (int handle, const void* data, std::size_t size, int& errorNumber) noexcept;

/** One non-blocking receive of up to size bytes: the bytes read, 0 when the peer closed, -1 with
    the error number on failure (EAGAIN / EWOULDBLOCK when nothing is waiting). */
long receiveAvailable (int handle, void* data, std::size_t size, int& errorNumber) noexcept;

/** True for the error numbers that mean "try again later". */
bool isWouldBlock (int errorNumber) noexcept;
} // namespace brovane::link
