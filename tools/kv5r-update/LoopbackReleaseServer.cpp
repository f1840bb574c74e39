/*
 * Accepts loopback TCP connections on a background thread and answers each with whatever the
 * handler returns for its request target. The constructor binds and starts the thread; serve()
 * takes one connection at a time, and answer() reads the head, records the target and sends the
 * scripted reply. Waits and send loops watch the stopping flag, which the destructor sets before
 * joining the thread and closing the listener.
 */
#include "LoopbackReleaseServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tnl::standin
{

LoopbackReleaseServer::LoopbackReleaseServer (Handler h, int port)
    : handler (std::move (h))
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;

    int one = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) port);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);

    // With port 0 the system picks the port, so getsockname reads the real one back into address.
    // A failure in any of the three calls leaves listener at -1, which isListening() reports, and
    // no thread is started.
    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 8) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (listener);
        listener = -1;
        return;
    }

    boundPort = ntohs (address.sin_port);
    // Started last, so the thread sees a listening socket and boundPort is already set.
    thread = std::thread ([this] { serve(); });
}

LoopbackReleaseServer::~LoopbackReleaseServer()
{
    // The join comes before the close because serve() still polls and accepts on listener until it
    // sees the flag.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close (listener);
}

juce::StringArray LoopbackReleaseServer::requests() const
{
    const std::lock_guard<std::mutex> g (requestLock);
    return received;
}

void LoopbackReleaseServer::serve()
{
    while (! stopping)
    {
        pollfd p { listener, POLLIN, 0 };
        // The 20 ms timeout lets the loop look at stopping again even when nobody connects.
        if (::poll (&p, 1, 20) <= 0)
            continue;

        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer (connection);
        ::shutdown (connection, SHUT_RDWR);
        ::close (connection);
    }
}

void LoopbackReleaseServer::holdUntilStopped()
{
    while (! stopping)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

bool LoopbackReleaseServer::sendAll (int connection, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0 && ! stopping)
    {
        // send may take only part of the data, so the loop advances by n. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        const auto n = ::send (connection, bytes, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes += n;
        size -= (size_t) n;
    }
    return size == 0;
}

void LoopbackReleaseServer::answer (int connection)
{
    // The request head, up to its blank line.
    std::string head;
    char chunk[1024];
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 16384 && ! stopping)
    {
        pollfd p { connection, POLLIN, 0 };
        if (::poll (&p, 1, 20) <= 0)
            continue;
        const auto n = ::recv (connection, chunk, sizeof (chunk), 0);
        if (n <= 0)
            return;
        head.append (chunk, (size_t) n);
    }

    const auto requestLine = juce::String (head).upToFirstOccurrenceOf ("\r\n", false, false);
    // "GET /dl/a?x=1 HTTP/1.1" gives "/dl/a?x=1", the text between the first two spaces.
    const auto target = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    {
        const std::lock_guard<std::mutex> g (requestLock);
        received.add (target);
    }

    // Runs on the server thread, after requestLock is released, so a handler may call requests().
    const auto reply = handler (target);
    if (reply.stallBeforeReply)
    {
        holdUntilStopped();
        return;
    }

    juce::String header;
    header << "HTTP/1.1 " << reply.status << (reply.status == 200 ? " OK" : " Status") << "\r\n"
           << "Connection: close\r\n";
    if (reply.sendLength)
        header << "Content-Length: " << (reply.declaredLength >= 0 ? reply.declaredLength : (juce::int64) reply.body.getSize()) << "\r\n";
    for (const auto& key : reply.headers.getAllKeys())
        header << key << ": " << reply.headers[key] << "\r\n";
    header << "\r\n";

    if (! sendAll (connection, header.toRawUTF8(), header.getNumBytesAsUTF8()))
        return;

    auto size = (juce::int64) reply.body.getSize();
    // With a 1000-byte body and stallAfter 300, the header still claims 1000, 300 bytes go out,
    // and the connection then stays open and silent until the server stops.
    if (reply.stallAfter >= 0)
        size = juce::jmin (size, reply.stallAfter);
    if (! sendAll (connection, reply.body.getData(), (size_t) size))
        return;

    if (reply.stallAfter >= 0)
        holdUntilStopped();
}

} // namespace tnl::standin
