/*
 * Sends, receives and waits on a raw socket handle through POSIX calls, handing their failures
 * back as error numbers. Sending and receiving do not block, so a caller that gets a would-block
 * error can wait for readiness and then try again.
 */
#include "SocketWrites.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace brovane::link
{
bool makeNonBlocking (int handle) noexcept
{
    // F_SETFL replaces the status flags, so the current ones are read first and kept.
    const int flags = fcntl (handle, F_GETFL, 0);
    return flags >= 0 && fcntl (handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

long sendWithoutSignal (int handle, const void* data, std::size_t size, int& errorNumber) noexcept
{
    const auto sent = ::send (handle, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    errorNumber = sent < 0 ? errno : 0;
    return (long) sent;
}

long receiveAvailable (int handle, void* data, std::size_t size, int& errorNumber) noexcept
{
    const auto got = ::recv (handle, data, size, MSG_DONTWAIT);
    errorNumber = got < 0 ? errno : 0;
    return (long) got;
}

int waitUntilReady (int handle, bool forReading, int timeoutMs, int& errorNumber) noexcept
{
    errorNumber = 0;
    pollfd entry { handle, (short) (forReading ? POLLIN : POLLOUT), 0 };
    int ready = 0;
    // A signal can interrupt poll; the wait then restarts with the full timeoutMs, so the total
    // may run longer.
    do
        ready = ::poll (&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);

    if (ready < 0)
    {
        errorNumber = errno;
        return -1;
    }
    if (ready == 0)
        return 0;

    // A hang-up is readable (the read that follows sees the end); for a write it is the end.
    const bool failed = (entry.revents & (POLLERR | POLLNVAL)) != 0 || (! forReading && (entry.revents & POLLHUP) != 0);
    if (! failed)
        return 1;

    int pending = 0;
    socklen_t size = sizeof (pending);
    if (::getsockopt (handle, SOL_SOCKET, SO_ERROR, &pending, &size) != 0)
        pending = errno;
    // With no pending error, an invalid handle gives EBADF and the other failures EPIPE, so -1
    // comes with a nonzero number.
    errorNumber = pending != 0 ? pending : ((entry.revents & POLLNVAL) != 0 ? EBADF : EPIPE);
    return -1;
}

bool isWouldBlock (int errorNumber) noexcept
{
    return errorNumber == EAGAIN || errorNumber == EWOULDBLOCK;
}
} // namespace brovane::link
