/*
 * Serves the socket on its own thread and records what arrives, while other threads send, wait and
 * look at the records. Once start() has bound the port, run() polls the listening socket and the
 * client, acceptOne() swaps in a new connection and readAvailable() cuts its bytes into lines. The
 * wait functions repeatedly test those shared records until they match. lock guards the connection
 * state and the records; sendLock keeps a send and the closing of its handle apart. Where both are
 * held, sendLock is taken first.
 */
#include "StandInController.h"

#include "bridge/LineBuffer.h"
#include "platform/JsonGuard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brovane::ctl
{
// Polls a condition every few milliseconds until it holds or the time-out passes.
template <typename Condition>
bool StandInController::waitUntil (int timeoutMs, Condition condition)
{
    // A negative time-out counts as 0, and the condition is tested before the clock, so even then
    // it gets one test.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (whileWaiting)
            whileWaiting();
        else
            juce::Thread::sleep (3);
    }
}

StandInController::StandInController (ControllerOptions o)
    : juce::Thread ("Stand-in controller")
    , options (std::move (o))
    , startMs (juce::Time::getMillisecondCounter())
{
}

StandInController::~StandInController()
{
    // The thread works on this object's members, so it has to end before they are destroyed.
    stop();
}

bool StandInController::start (juce::String& error)
{
    listenHandle = ::socket (AF_INET, SOCK_STREAM, 0);
    if (listenHandle < 0)
    {
        error = "cannot create a socket";
        return false;
    }

    // Lets a fixed port be bound again while connections of an earlier run linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt (listenHandle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) options.port);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    if (::bind (listenHandle, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listenHandle, 4) != 0)
    {
        error = "cannot listen on 127.0.0.1:" + juce::String (options.port) + " (errno " + juce::String (errno) + ")";
        ::close (listenHandle);
        listenHandle = -1;
        return false;
    }

    // With port 0 the system picks the number during bind, so it has to be read back from the
    // socket.
    socklen_t length = sizeof (address);
    ::getsockname (listenHandle, (sockaddr*) &address, &length);
    boundPort = ntohs (address.sin_port);
    reading = ! options.noRead;
    startThread();
    return true;
}

void StandInController::stop()
{
    // The thread goes first, so that it does not accept another client after closeClient. Handles
    // are reset to -1, which lets the destructor call this again after an explicit stop.
    stopThread (2000);
    closeClient (false);
    if (listenHandle >= 0)
    {
        ::close (listenHandle);
        listenHandle = -1;
    }
}

juce::uint32 StandInController::elapsedMs() const
{
    // Counts from construction, not from start(). The unsigned difference survives a wrap of the
    // counter: 5 - 4294967290 gives 11.
    return juce::Time::getMillisecondCounter() - startMs;
}

// Runs on the calling thread and reads onEvent without a lock, so the callback has to be set
// before start().
void StandInController::emit (const juce::String& event, const juce::String& text)
{
    if (onEvent)
        onEvent (elapsedMs(), event, text);
}

//==============================================================================================
void StandInController::run()
{
    while (! threadShouldExit())
    {
        int client;
        bool shouldRead;
        {
            const juce::ScopedLock sl (lock);
            client = clientHandle;
            shouldRead = reading;
        }

        // With events at 0 poll still reports POLLHUP and POLLERR, so these reach readAvailable
        // even while reading is off.
        pollfd fds[2] = { { listenHandle, POLLIN, 0 }, { client, (short) (shouldRead ? POLLIN : 0), 0 } };
        // The 10 ms limit bounds how long a stop request, a setReading change or a closed client
        // goes unnoticed.
        const int n = ::poll (fds, client >= 0 ? 2 : 1, 10);
        if (n <= 0)
            continue;

        if ((fds[0].revents & POLLIN) != 0)
            acceptOne();
        if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            readAvailable();
    }
}

void StandInController::acceptOne()
{
    const int handle = ::accept (listenHandle, nullptr, nullptr);
    if (handle < 0)
        return;

    // Closing the old client before the new handle is stored puts its "close" event ahead of the
    // next "accept".
    closeClient (true);
    {
        const juce::ScopedLock sl (lock);
        clientHandle = handle;
        ++connections;
        // Drops an unfinished line of the old connection, which would otherwise become the start
        // of the new one's first line.
        pending.clear();
        acceptTimes.push_back (elapsedMs());
    }
    emit ("accept", "connection " + juce::String (connections));

    if (! options.silent)
    {
        auto* welcome = new juce::DynamicObject();
        welcome->setProperty ("t", "welcome");
        welcome->setProperty ("app", options.app);
        // Single-line JSON is needed because a line feed ends a message.
        sendLine (juce::JSON::toString (juce::var (welcome), true));
    }
}

void StandInController::readAvailable()
{
    int handle;
    {
        const juce::ScopedLock sl (lock);
        handle = clientHandle;
    }
    if (handle < 0)
        return;

    char buffer[65536];
    // After an accept in the same round the handle may be the new client with nothing to read;
    // MSG_DONTWAIT keeps that from blocking.
    const auto got = ::recv (handle, buffer, sizeof (buffer), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (got <= 0)
    {
        closeClient (true);
        return;
    }

    // Events are emitted from this copy after lock is released, so a slow handler does not hold up
    // other threads.
    std::vector<ReceivedLine> arrived;
    {
        const juce::ScopedLock sl (lock);
        pending.append (buffer, (size_t) got);
        size_t end;
        while ((end = pending.find ('\n')) != std::string::npos)
        {
            ReceivedLine line;
            line.ms = elapsedMs();
            line.connection = connections;
            line.text = juce::String::fromUTF8 (pending.data(), (int) end);
            line.message = tnl::platform::parseGuardedJson (line.text);
            // Removes the line and its feed: "ab\ncd" has end = 2, erases 3 bytes and leaves "cd"
            // for the next read.
            pending.erase (0, end + 1);
            lines.push_back (line);
            arrived.push_back (std::move (line));
        }
    }
    for (const auto& line : arrived)
        emit ("line", line.text);
}

void StandInController::closeClient (bool notify)
{
    int handle;
    {
        const juce::ScopedLock sl (lock);
        handle = clientHandle;
        // Taking the handle and setting -1 under one lock means that of two simultaneous callers
        // just one closes it and records the time.
        clientHandle = -1;
        if (handle >= 0)
            closeTimes.push_back (elapsedMs());
    }
    if (handle < 0)
        return;

    {
        // Waits for a running send to finish, so its descriptor is not closed, and its number
        // perhaps reused, halfway through.
        const juce::ScopedLock sl (sendLock);
        ::close (handle);
    }
    if (notify)
        emit ("close", {});
}

//==============================================================================================
bool StandInController::sendRaw (const std::string& bytes)
{
    const juce::ScopedLock sl (sendLock);
    int handle;
    {
        const juce::ScopedLock l (lock);
        handle = clientHandle;
    }
    if (handle < 0)
        return false;

    size_t sent = 0;
    while (sent < bytes.size())
    {
        // send may take only part: if 4 of 10 bytes go, the next call starts at offset 4 with 6
        // left. MSG_NOSIGNAL turns a broken connection into an error instead of SIGPIPE. A failure
        // leaves the closing to others.
        const auto n = ::send (handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        sent += (size_t) n;
    }
    return true;
}

bool StandInController::sendLine (const juce::String& line)
{
    // The feed goes out in the same call, so lines sent by two threads cannot mix.
    return sendRaw (line.toStdString() + "\n");
}

void StandInController::closeConnection()
{
    closeClient (true);
}

void StandInController::setReading (bool shouldRead)
{
    const juce::ScopedLock sl (lock);
    reading = shouldRead;
}

bool StandInController::isConnected() const
{
    const juce::ScopedLock sl (lock);
    return clientHandle >= 0;
}

int StandInController::getConnectionNumber() const
{
    const juce::ScopedLock sl (lock);
    return connections;
}

std::vector<juce::uint32> StandInController::getAcceptTimes() const
{
    const juce::ScopedLock sl (lock);
    return acceptTimes;
}

std::vector<juce::uint32> StandInController::getCloseTimes() const
{
    const juce::ScopedLock sl (lock);
    return closeTimes;
}

std::vector<ReceivedLine> StandInController::getLines() const
{
    const juce::ScopedLock sl (lock);
    return lines;
}

int StandInController::getLineCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) lines.size();
}

bool StandInController::waitForConnection (int timeoutMs)
{
    return waitUntil (timeoutMs, [this] { return isConnected(); });
}

bool StandInController::waitForAccepts (int count, int timeoutMs)
{
    // Counts closed connections too, so a brief one that ended between two polls still counts.
    return waitUntil (timeoutMs, [this, count] { return (int) getAcceptTimes().size() >= count; });
}

int StandInController::waitForType (const juce::String& type, int timeoutMs, int from, ReceivedLine* found)
{
    int index = -1;
    // Each poll searches again from the same index and copies the match under lock, because new
    // arrivals may move the vector's storage. Lines of earlier connections match as well. To go on
    // after a match at 4, pass 5.
    waitUntil (timeoutMs, [&] {
        const juce::ScopedLock sl (lock);
        for (int i = juce::jmax (0, from); i < (int) lines.size(); ++i)
            if (lines[(size_t) i].message.getProperty ("t", {}).toString() == type)
            {
                index = i;
                if (found != nullptr)
                    *found = lines[(size_t) i];
                return true;
            }
        return false; });
    return index;
}
} // namespace brovane::ctl
