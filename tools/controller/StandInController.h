#pragma once

// A stand-in for the controller application: a TCP server on 127.0.0.1 that accepts the
// plug-in's bridge, greets it, records every line it sends and sends lines back. The command
// kv5r-controller and the bridge tests both use it. One connection at a time: a new one replaces
// the old.

#include "bridge/BridgeProtocol.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace brovane::ctl
{
struct ControllerOptions
{
    int port = 0;                                 // 0: the system picks a free port
    juce::String app { link::controllerAppName }; // "app" of the greeting
    bool silent = false;                          // never greet
    bool noRead = false;                          // accept, but never read (a stalled peer)
};

struct ReceivedLine
{
    juce::uint32 ms = 0; // since the controller started
    int connection = 0;  // 1 for the first accepted connection, and so on
    juce::String text;
    juce::var message; // the parsed line (undefined when it is not JSON)
};

class StandInController : private juce::Thread
{
public:
    explicit StandInController (ControllerOptions options = {});
    ~StandInController() override;

    /** Listens on 127.0.0.1 and starts accepting; false with error set when that fails. */
    bool start (juce::String& error);
    void stop();
    int getPort() const noexcept { return boundPort; }

    /** Called on the controller's thread for every accept ("accept"), close ("close") and
        received line ("line"), with the milliseconds since start and the text. */
    std::function<void (juce::uint32 ms, const juce::String& event, const juce::String& text)> onEvent;

    /** Called between the polls of the wait functions (a test pumps its message loop here);
        without it they sleep a few milliseconds. */
    std::function<void()> whileWaiting;

    /** Sends bytes as they are, or one line with a line feed appended, on the open connection. */
    bool sendRaw (const std::string& bytes);
    bool sendLine (const juce::String& line);
    /** Closes the open connection from this side. */
    void closeConnection();
    /** Starts or stops reading from the connection (a peer that stops reading stalls the bridge). */
    void setReading (bool shouldRead);

    bool isConnected() const;
    /** The number of the open (or last) connection: 1 for the first. */
    int getConnectionNumber() const;
    juce::uint32 elapsedMs() const;
    std::vector<juce::uint32> getAcceptTimes() const;
    std::vector<juce::uint32> getCloseTimes() const;
    std::vector<ReceivedLine> getLines() const;
    int getLineCount() const;

    /** Waits until a connection is open (true) or the time-out passes (false). */
    bool waitForConnection (int timeoutMs);
    /** Waits until `count` connections have been accepted in all. */
    bool waitForAccepts (int count, int timeoutMs);
    /** Waits for a received line whose "t" is type, at or after index from; returns its index
        (and the line) or -1 after the time-out. */
    int waitForType (const juce::String& type, int timeoutMs, int from = 0, ReceivedLine* line = nullptr);

private:
    template <typename Condition>
    bool waitUntil (int timeoutMs, Condition condition);
    void run() override;
    void acceptOne();
    void readAvailable();
    void closeClient (bool notify);
    void emit (const juce::String& event, const juce::String& text);

    const ControllerOptions options;
    int listenHandle = -1, boundPort = 0;
    const juce::uint32 startMs;

    mutable juce::CriticalSection lock;
    int clientHandle = -1;
    int connections = 0;
    bool reading = true;
    std::string pending;
    std::vector<ReceivedLine> lines;
    std::vector<juce::uint32> acceptTimes, closeTimes;
    juce::WaitableEvent changed;
    juce::CriticalSection sendLock;
};
} // namespace brovane::ctl
