#pragma once

// Art pictures are encoded off the message thread: a finished reply and its pictures (a knob's
// filmstrip, a plate, the two faces of a meter ...) go to a one-thread pool whose job writes
// each picture (PNG or JPEG) into its key of the reply as Base64 and sends the reply, unless
// the bridge has stopped or lost its connection meanwhile. The pool keeps the replies in the
// order they were handed over.
//
// The pool is bounded twice: at most 65 jobs (waiting and running) and at most 256 MiB of
// pictures held by them. The art queue in front of it (ArtWorkQueue) checks both bounds, for
// everything on its way, before a request is drawn.

#include "ArtWork.h"

#include <atomic>
#include <functional>
#include <memory>

namespace brovane::art
{
// What one encoding job needs: the reply to complete, its pictures, and the bridge's ways out.
struct StripJob
{
    juce::var reply;
    std::vector<ArtPicture> pictures;
    std::shared_ptr<std::atomic<bool>> alive;    // the bridge's alive flag
    std::function<bool()> connected;             // whether the controller is connected now
    std::function<void (const juce::var&)> send; // the bridge's sendMessage
};

// Writes the pictures into the reply and sends it when the bridge is still alive and
// connected; otherwise the reply is dropped. Returns whether it was sent.
bool encodeStripJob (StripJob& job);

class StripEncoderPool
{
public:
    static constexpr int maxJobs = 65;                                  // a 66th request is dropped
    static constexpr juce::int64 maxPendingBytes = 256LL * 1024 * 1024; // pictures held by jobs

    StripEncoderPool();
    ~StripEncoderPool();

    // Bytes a strip of frames frames of w x h pixels holds while it waits (4 per pixel).
    static juce::int64 stripBytes (int w, int h, int frames) noexcept;

    // Whether pictures of that many bytes may be queued now. Message thread.
    bool canAccept (juce::int64 bytes) const;

    // Queues the job, creating the pool on first use; false (and nothing queued, nothing sent)
    // when canAccept says no. Message thread.
    bool queueStrip (StripJob job);

    // Removes every job (waiting jobs never send; a running one is asked to stop, 3000 ms)
    // and deletes the pool. Message thread; the next queueStrip creates a new pool.
    void stop();

    // Jobs waiting or running, and the bytes their pictures hold.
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
