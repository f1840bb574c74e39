// The bridge thread: connect with back-off, the controller's greeting, the connection loop that
// moves lines both ways, and the line writer.
#include "ControllerBridge.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/LineBuffer.h"
#include "bridge/SocketWrites.h"
#include "platform/JsonGuard.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cerrno>
#include <iostream>
#include <string>

using namespace brovane::link;

namespace
{
// Separates a quiet socket from a dead one: callers go on waiting after nothing, but end the
// connection on closed or failed.
enum class Input
{
    received, // bytes were appended
    nothing,  // the wait timed out, or nothing was waiting after all
    closed,   // the peer closed, or the read failed
    failed    // waiting for input failed
};

// Waits up to waitMs for input and appends what is available, at most maxBytes; a failed wait
// leaves the error that ended the connection in error.
Input receiveInto (juce::StreamingSocket& socket, LineBuffer& buffer, int waitMs, std::size_t maxBytes, int& error)
{
    const int ready = waitUntilReady (socket.getRawSocketHandle(), true, waitMs, error);
    if (ready < 0)
        return Input::failed;
    if (ready == 0)
        return Input::nothing;

    char bytes[4096];
    const auto got = receiveAvailable (socket.getRawSocketHandle(), bytes, juce::jmin (sizeof (bytes), maxBytes), error);
    // Must come before the next test, which would otherwise take an empty read for the end of the
    // connection. A count of 0 is the peer's orderly close.
    if (got < 0 && isWouldBlock (error))
        return Input::nothing;
    if (got <= 0)
        return Input::closed;

    buffer.append (bytes, (std::size_t) got);
    return Input::received;
}
} // namespace

void ControllerBridge::run()
{
    int backoff = timings.firstBackoff;

    while (! threadShouldExit())
    {
        // Socket and buffer are new for each attempt, so half a line from an old connection cannot
        // run into the next one.
        juce::StreamingSocket socket;
        LineBuffer received;

        if (connectAndHandshake (socket, received))
        {
            // Counted before connected is set, so a thread that sees the connection also sees its
            // number.
            connectionNumber.fetch_add (1);
            connected.store (true);
            sessionLoop (socket, received);
            // Set to false before the queue is cleared, so that a sender testing it from here on
            // does not queue lines for a connection that has ended.
            connected.store (false);
            metersOn.store (false);
            clearQueue();
            // The lines queued during the connection signalled the thread's event; consume that
            // signal, or it would cut the back-off below short.
            wait (0);
            // -1 matches no clamped slot, so the timer's comparison fails and it sends the
            // structure again on the next connection.
            lastSentSlot.store (-1);
            lastSentCircuit.store (-1);
            lastSentChainSize.store (-1);
            backoff = timings.firstBackoff;
        }

        socket.close();
        if (threadShouldExit())
            return;

        // The thread's event can end this wait early. After each failed attempt the delay grows by
        // one step up to the longest; a completed session starts it over.
        wait (backoff);
        backoff = juce::jmin (backoff + timings.backoffStep, timings.longestBackoff);
    }
}

// The controller speaks first. True means its greeting was accepted and all five opening messages
// were written; on false, run() closes the socket and backs off.
bool ControllerBridge::connectAndHandshake (juce::StreamingSocket& socket, LineBuffer& received)
{
    if (! socket.connect ("127.0.0.1", port, timings.connectTimeout))
        return false;

    // The framework leaves a connected socket blocking; every call here must not block.
    if (! makeNonBlocking (socket.getRawSocketHandle()))
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timings.greetingTimeout;

    while (! received.hasLineFeed())
    {
        // Leaves the loop instead of returning: without a complete line, takeLine below fails and
        // the attempt ends there.
        if (juce::Time::getMillisecondCounter() >= deadline || threadShouldExit())
            break;
        if (! socket.isConnected())
            return false;

        int error = 0;
        const auto input = receiveInto (socket, received, timings.greetingPoll, 512, error);
        if (input == Input::failed || input == Input::closed)
            return false;
        if (input == Input::nothing)
            continue;

        // The limit applies only while the line feed is missing, so a complete greeting with more
        // lines behind it is not refused.
        if (! received.hasLineFeed() && received.countCharacters() > (std::size_t) maxGreetingChars)
            return false;
    }

    juce::String greeting;
    if (! received.takeLine (greeting))
        return false;

    const auto welcome = tnl::platform::parseGuardedJson (greeting, maxJsonDepth);
    // Text that is not an object yields empty strings here and is refused by the same test.
    if (welcome.getProperty ("t", {}).toString() != "welcome" || welcome.getProperty ("app", {}).toString() != juce::String (controllerAppName))
        return false;

    const int focused = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load());
    // All five are built before the first is written. They bypass the queue, because the loop that
    // empties it has not started yet.
    for (const auto& message : { buildHello(), buildCatalog(), buildUi(), buildPanel (focused), buildState() })
        if (! writeLine (socket, juce::JSON::toString (message, true)))
            return false;

    // Whatever came after the greeting's line feed stays in the receive buffer and is framed
    // like every later line by the connection loop.
    return true;
}

void ControllerBridge::sessionLoop (juce::StreamingSocket& socket, LineBuffer& received)
{
    const auto handleBufferedLines = [&] {
        juce::String line;
        while (received.takeLine (line))
            handleReceivedLine (line, true);
    };

    // Needed before the first wait: bytes already in the buffer do not make the socket readable,
    // so a line in it could sit there until more input came.
    handleBufferedLines();

    while (! threadShouldExit())
    {
        if (! socket.isConnected())
            return;

        // Flushed before the queue is taken, so that the parameter messages go out in this same
        // pass.
        flushParamChanges();

        std::deque<QueuedLine> pending;
        {
            const juce::ScopedLock sl (queueLock);
            // Swapping keeps the lock short; threads that queue lines never wait for a socket
            // write.
            pending.swap (outgoingQueue);
            queuedBytes = 0;
        }
        for (const auto& line : pending)
            if (! writeLine (socket, line.text))
                return;
        pending.clear();

        int error = 0;
        const auto input = receiveInto (socket, received, timings.readyWait, 4096, error);
        if (input == Input::failed)
        {
            std::cerr << "[bridge] waitUntilReady failed, errno " << error << std::endl;
            return;
        }
        if (input == Input::closed)
            return;
        if (input == Input::nothing)
        {
            // Idles only when there is nothing to send; otherwise the loop goes round at once.
            if (queueIsEmpty() && ! anyParamDirty.load())
                wait (timings.idleWait);
            continue;
        }

        // Complete lines were taken out in the previous pass, so only an unfinished line can grow
        // this far. It is dropped and the connection stays open.
        if (received.size() > maxReceiveBytes)
        {
            received.clear();
            continue;
        }
        handleBufferedLines();
    }
}

void ControllerBridge::handleReceivedLine (const juce::String& rawLine, bool answerPing)
{
    const auto line = rawLine.trim();
    if (line.isEmpty())
        return;

    const auto message = tnl::platform::parseGuardedJson (line, maxJsonDepth);
    if (! message.isObject())
        return;

    // Answered on the bridge thread, so a busy message thread does not delay the pong.
    if (answerPing && message.getProperty ("t", {}).toString() == "ping")
    {
        auto* pong = new juce::DynamicObject();
        pong->setProperty ("t", "pong");
        sendMessage (juce::var (pong));
        return;
    }

    postToMessageThread (message);
}

void ControllerBridge::postToMessageThread (const juce::var& message)
{
    // The lambda holds its own copy of the flag and tests it first, so a call that runs after the
    // flag is cleared does not touch the bridge.
    juce::MessageManager::callAsync ([this, flag = alive, message] {
        if (flag->load())
            dispatchMessage (message); });
}

bool ControllerBridge::writeLine (juce::StreamingSocket& socket, const juce::String& line)
{
    std::string bytes = line.toStdString();
    bytes.push_back ('\n');

    const auto total = bytes.size();
    std::size_t sent = 0;
    int stalls = 0;

    while (sent < total)
    {
        if (threadShouldExit())
            return false;

        int error = 0;
        const auto n = sendWithoutSignal (socket.getRawSocketHandle(), bytes.data() + sent, total - sent, error);
        if (n >= 0)
        {
            // A send may take only part of the line: after 10 of 25 bytes the next call starts at
            // offset 10. Progress also resets the stall count, so only stalls in a row add up.
            sent += (std::size_t) n;
            stalls = 0;
            continue;
        }

        if (isWouldBlock (error))
        {
            // With a limit of 3 it waits three times and gives up at the fourth refusal in a row.
            if (++stalls > timings.maxWriteStalls)
            {
                std::cerr << "[bridge] write stalled for " << (timings.maxWriteStalls * timings.writeWait) / 1000
                          << " s, giving up" << std::endl;
                return false;
            }
            // Preset for the case where isConnected() is already false: the wait is then skipped
            // and would leave no error to report.
            int waitError = ENOTCONN;
            if (! socket.isConnected() || waitUntilReady (socket.getRawSocketHandle(), false, timings.writeWait, waitError) < 0)
            {
                std::cerr << "[bridge] socket error while waiting to write, errno " << waitError << std::endl;
                return false;
            }
            continue;
        }

        std::cerr << "[bridge] write failed after " << sent << " of " << total << " bytes, errno " << error << std::endl;
        return false;
    }

    return true;
}
