// The art queue: replies drawn in slices are the replies drawn at once, they leave in the order
// they came, the queue's bounds count everything on the way, and work of a closed link is
// dropped without being drawn.
#include "ArtReplyProbes.h"
#include "RecordingLink.h"
#include "bridge/art/ArtReplies.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brovane::art;
using arttest::RecordingLink;
using arttest::request;
using arttest::waitUntil;

namespace
{
// Work of three pieces that holds what it says it holds; drawnPieces (when given) counts the
// pieces drawn, also after the work is gone.
struct CountingWork : ArtWork
{
    explicit CountingWork (juce::int64 b, int* drawnPieces = nullptr)
        : counter (drawnPieces)
    {
        bytes = b;
        reply = juce::var (new juce::DynamicObject());
    }
    bool render (double) override
    {
        if (counter != nullptr)
            ++*counter;
        return ++drawn >= 3;
    }
    int* const counter;
    int drawn = 0;
};
} // namespace

TEST (ArtWorkQueue, SlicedRepliesAreTheWholeRepliesInTheOrderTheyCame)
{
    const std::pair<const char*, const char*> requests[] = {
        { "plate?", R"({"w": 700, "h": 900, "circuit": 0})" }, // several bands, lifted rows on style 0
        { "fader?", R"({"frames": 9, "alpha": false})" },
        { "art?", R"({"circuit": 2})" },
        { "rail?", R"({"kind": "gr", "h": 90})" },
        { "button?", R"({"label": "ON", "state": "on"})" },
        { "fader?", R"({"pos": 0.25})" },
    };

    RecordingLink link;
    StripEncoderPool pool;
    ArtWorkQueue queue (pool);
    for (const auto& [type, json] : requests)
        ASSERT_TRUE (queue.add (makeArtWork (type, request (json), 4), link.job())) << type;
    int slices = 0;
    while (queue.renderSlice())
        ++slices;
    EXPECT_GT (slices, 0); // the work did not fit one slice
    ASSERT_TRUE (waitUntil ([&] { return link.count() == std::size (requests); }));

    for (size_t i = 0; i < std::size (requests); ++i)
    {
        const auto whole = buildArtReply (requests[i].first, request (requests[i].second), 4);
        EXPECT_EQ (juce::JSON::toString (link.received[i], true), juce::JSON::toString (whole, true)) << requests[i].first;
    }
    pool.stop();
}

TEST (ArtWorkQueue, APieceAlwaysRunsAndTheDeadlineEndsTheRest)
{
    PiecedArtWork work;
    int ran = 0;
    for (int i = 0; i < 5; ++i)
        work.pieces.push_back ([&] { ++ran; });
    EXPECT_FALSE (work.render (0.0)); // long past: one piece only
    EXPECT_EQ (ran, 1);
    EXPECT_TRUE (work.render (std::numeric_limits<double>::max()));
    EXPECT_EQ (ran, 5);

    PiecedArtWork stopped;
    stopped.pieces = { [&] { stopped.finished = true; }, [&] { ++ran; } };
    EXPECT_TRUE (stopped.render (std::numeric_limits<double>::max()));
    EXPECT_EQ (ran, 5);
}

TEST (ArtWorkQueue, BoundsCountWaitingAndEncodingWork)
{
    RecordingLink link;
    StripEncoderPool pool;
    ArtWorkQueue queue (pool);
    pool.holdJobs (true);

    int accepted = 0;
    for (int i = 0; i < 70; ++i)
        accepted += queue.add (std::make_unique<CountingWork> (1000), link.job()) ? 1 : 0;
    EXPECT_EQ (accepted, StripEncoderPool::maxJobs);
    while (queue.renderSlice())
    {
    }
    EXPECT_EQ (pool.numJobs(), StripEncoderPool::maxJobs); // drawn, waiting for the encoder
    EXPECT_FALSE (queue.add (std::make_unique<CountingWork> (0), link.job()));
    pool.holdJobs (false);
    ASSERT_TRUE (waitUntil ([&] { return pool.numJobs() == 0; }));
    EXPECT_EQ (link.count(), (size_t) StripEncoderPool::maxJobs);

    // In bytes: two halves fit, a third request of one byte does not.
    constexpr auto half = StripEncoderPool::maxPendingBytes / 2;
    EXPECT_TRUE (queue.add (std::make_unique<CountingWork> (half), link.job()));
    EXPECT_TRUE (queue.add (std::make_unique<CountingWork> (half), link.job()));
    EXPECT_FALSE (queue.canAccept (1));
    EXPECT_FALSE (queue.add (std::make_unique<CountingWork> (1), link.job()));
    EXPECT_EQ (queue.queuedBytes(), StripEncoderPool::maxPendingBytes);
    queue.clear();
    EXPECT_EQ (queue.size(), 0);
    EXPECT_TRUE (queue.canAccept (StripEncoderPool::maxPendingBytes));
    pool.stop();
}

TEST (ArtWorkQueue, WorkOfAClosedLinkIsDroppedUndrawn)
{
    RecordingLink link;
    StripEncoderPool pool;
    ArtWorkQueue queue (pool);
    int drawn = 0;

    // The connection ends before the work's turn; then the bridge stops.
    for (const bool connectionEnds : { true, false })
    {
        ASSERT_TRUE (queue.add (std::make_unique<CountingWork> (100, &drawn), link.job()));
        ASSERT_TRUE (queue.add (std::make_unique<CountingWork> (100, &drawn), link.job()));
        if (connectionEnds)
            link.connected = false;
        else
            link.alive->store (false);
        EXPECT_FALSE (queue.renderSlice());
        EXPECT_EQ (queue.size(), 0);
        EXPECT_EQ (queue.queuedBytes(), 0);
        link.connected = true;
    }
    EXPECT_EQ (drawn, 0);
    EXPECT_FALSE (pool.hasPool()); // nothing reached the encoder
    EXPECT_EQ (link.count(), 0u);
}
