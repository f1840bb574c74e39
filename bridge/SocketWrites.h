#pragma once

// Raw socket calls the bridge needs beyond juce::StreamingSocket: the framework sends with no
// flags (a write after the peer closed raises SIGPIPE and ends the host process), leaves a
// connected socket blocking, and its wait for readiness fails without saying why (it reads and
// so clears the socket's error, leaving errno as the last call before it set it). These work on
// the socket's raw handle.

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

/** Waits up to timeoutMs until the socket is readable (forReading) or writable: 1 when it is,
    0 after the time-out, -1 when the connection failed, with the error that ended it in
    errorNumber (ECONNRESET after a reset, EPIPE after a hang-up, or the wait's own error). */
int waitUntilReady (int handle, bool forReading, int timeoutMs, int& errorNumber) noexcept;

/** True for the error numbers that mean "try again later". */
bool isWouldBlock (int errorNumber) noexcept;
} // namespace brovane::link
