#include "SocketWrites.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace brovane::link
{
bool makeNonBlocking (int handle) noexcept
{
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

bool isWouldBlock (int errorNumber) noexcept
{
    return errorNumber == EAGAIN || errorNumber == EWOULDBLOCK;
}
} // namespace brovane::link
