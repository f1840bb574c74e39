#pragma once

// A stand-in for the release service on 127.0.0.1: a small HTTP/1.1 server whose replies a
// handler scripts, including the ways real servers fail (stalls, bodies cut short, redirects,
// missing lengths). One connection at a time, each closed after its reply.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tnl::standin
{

struct ServerReply
{
    int status = 200;
    juce::StringPairArray headers; // extra header lines, such as Location
    juce::MemoryBlock body;
    bool sendLength = true;          // send Content-Length
    juce::int64 declaredLength = -1; // Content-Length to claim; -1: the body's size
    juce::int64 stallAfter = -1;     // body bytes after which the server stops sending and waits
    bool stallBeforeReply = false;   // accept, read the request, never answer
};

class LoopbackReleaseServer
{
public:
    using Handler = std::function<ServerReply (const juce::String& pathAndQuery)>;

    // Listens on 127.0.0.1 at port (0: a free one).
    explicit LoopbackReleaseServer (Handler handler, int port = 0);
    ~LoopbackReleaseServer();

    bool isListening() const noexcept { return listener >= 0; }
    int getPort() const noexcept { return boundPort; }
    juce::String origin() const { return "http://127.0.0.1:" + juce::String (boundPort); }
    // The request targets (path and query) received so far, oldest first.
    juce::StringArray requests() const;

private:
    void serve();
    void answer (int connection);
    bool sendAll (int connection, const void* data, size_t size);
    void holdUntilStopped();

    Handler handler;
    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex requestLock;
    juce::StringArray received;
    std::thread thread;
};

} // namespace tnl::standin
