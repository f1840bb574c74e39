#pragma once

// Knob filmstrips are encoded off the message thread: the finished reply and its strip image go
// to a one-thread pool whose job writes the image (PNG or JPEG), adds it to the reply as
// "strip" and sends the reply, unless the bridge has stopped or lost its connection meanwhile.
//
// The pool is bounded twice, and both bounds are checked before a strip is rendered: at most
// 65 jobs (waiting and running) and at most 256 MiB of strip images held by them. A request
// over either bound gets no reply at all.

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace brovane::art
{
// What one encoding job needs: the reply to complete, the strip (a software image, so that the
// pool's thread may read it), whether it keeps its alpha channel, and the bridge's ways out.
struct StripJob
{
    juce::var reply;
    juce::Image strip;
    bool alpha = false;
    std::shared_ptr<std::atomic<bool>> alive;    // the bridge's alive flag
    std::function<bool()> connected;             // whether the controller is connected now
    std::function<void (const juce::var&)> send; // the bridge's sendMessage
};

// Writes the strip (PNG when alpha or taller than the JPEG writer allows, else JPEG at 0.9),
// sets "strip" on the reply object to its Base64 text and sends the reply when the bridge is
// still alive and connected; otherwise the reply is dropped. Returns whether it was sent.
bool encodeStripJob (StripJob& job);

class StripEncoderPool
{
public:
    static constexpr int maxJobs = 65;                                  // a 66th request is dropped
    static constexpr juce::int64 maxPendingBytes = 256LL * 1024 * 1024; // strip images held by jobs

    StripEncoderPool();
    ~StripEncoderPool();

    // Bytes a strip of frames frames of w x h pixels holds while it waits (4 per pixel).
    static juce::int64 stripBytes (int w, int h, int frames) noexcept;

    // Whether a strip of that many bytes may be rendered and queued now. Message thread.
    bool canAccept (juce::int64 bytes) const;

    // Queues the job, creating the pool on first use; false (and nothing queued, nothing sent)
    // when canAccept says no. Message thread.
    bool queueStrip (StripJob job);

    // Removes every job (waiting jobs never send; a running one is asked to stop, 3000 ms)
    // and deletes the pool. Message thread; the next queueStrip creates a new pool.
    void stop();

    // Jobs waiting or running, and the bytes their strips hold.
    int numJobs() const;
    juce::int64 pendingBytes() const noexcept { return pending->load(); }
    bool hasPool() const noexcept { return pool != nullptr; }

    // Test hook: while held, jobs wait before encoding (and still count).
    void holdJobs (bool shouldHold) noexcept { held->store (shouldHold); }

private:
    std::unique_ptr<juce::ThreadPool> pool;
    std::shared_ptr<std::atomic<juce::int64>> pending = std::make_shared<std::atomic<juce::int64>> (0);
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>> (false);

    JUCE_DECLARE_NON_COPYABLE (StripEncoderPool)
};
} // namespace brovane::art
