#pragma once

// The controller's art requests on their way to it: drawn piece by piece on the message thread,
// a few milliseconds each time the message loop comes round, then encoded and sent by the
// encoder pool, in the order they came. Whatever else the controller asks meanwhile is answered
// between two slices, so a flood of large requests cannot hold the message thread (the host's
// UI thread) for long.
//
// The way is bounded as a whole, waiting, drawn and encoded work together: at most 65 requests
// holding at most 256 MiB of pictures (the encoder pool's own bounds). A request beyond either
// bound is not taken, and nothing of it is drawn. Work of a connection that has ended, or of a
// bridge that has stopped, is dropped when its turn comes. Message thread.

#include "StripEncoding.h"

#include <juce_events/juce_events.h>

#include <deque>

namespace brovane::art
{
class ArtWorkQueue : private juce::Timer
{
public:
    // Drawing time per turn of the message loop, in milliseconds; a piece that starts before
    // the end of it is finished.
    static constexpr int sliceMs = 8;

    explicit ArtWorkQueue (StripEncoderPool& encoder);
    ~ArtWorkQueue() override;

    // Whether a request of that many bytes (ArtWork::bytes) may join now.
    bool canAccept (juce::int64 bytes) const;

    // Takes the work; link carries the bridge's alive flag, connected test and send function
    // for its reply. False, and nothing taken, beyond the bounds.
    bool add (std::unique_ptr<ArtWork> work, StripJob link);

    // Draws queued work for one slice and hands finished replies to the encoder; true while
    // work remains. The queue's own timer calls it.
    bool renderSlice();

    // Drops every request not yet handed to the encoder.
    void clear();

    int size() const noexcept { return (int) entries.size(); }
    juce::int64 queuedBytes() const noexcept { return bytes; }

private:
    void timerCallback() override;

    struct Entry
    {
        std::unique_ptr<ArtWork> work;
        StripJob link;
    };

    StripEncoderPool& encoder;
    std::deque<Entry> entries;
    juce::int64 bytes = 0;

    JUCE_DECLARE_NON_COPYABLE (ArtWorkQueue)
};
} // namespace brovane::art
