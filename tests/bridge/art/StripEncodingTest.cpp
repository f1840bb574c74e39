// Strip encoding and the encoder pool: the format decision, what is sent when, and the bounds.
#include "ArtReplyProbes.h"
#include "RecordingLink.h"
#include "bridge/art/ArtEncoding.h"
#include "bridge/art/StripEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace brovane::art;

namespace
{
// Builds a dark strip with one orange ellipse in its top square. The fill is opaque even when the
// image has an alpha channel, so a decoded corner has alpha 255 in both cases.
juce::Image stripImage (int w, int h, bool alpha)
{
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colours::orange);
    g.fillEllipse (2.0f, 2.0f, (float) w - 4.0f, (float) juce::jmin (w, h) - 4.0f);
    return image;
}

// The returned var takes over the new object by reference count. Properties keep the order they
// are set in, which the key check on the encoded reply relies on.
juce::var knobReply()
{
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "knob");
    reply->setProperty ("role", "threshold");
    reply->setProperty ("ok", true);
    return juce::var (reply);
}

// Builds jobs whose callbacks point back at this object, so a Link must outlive its jobs. The pool
// tests declare it before the pool, so the pool is destroyed first.
struct Link
{
    // Shared with each job, so a test can clear the flag after the job has been made.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> connected { true };
    // Atomic because the pool tests read it while jobs may be sending on other threads.
    std::atomic<int> sent { 0 };
    juce::var last;

    StripJob job (const juce::Image& image, bool alpha)
    {
        StripJob j;
        j.reply = knobReply();
        j.pictures = { stripPicture (image, alpha) };
        j.alive = alive;
        j.connected = [this] { return connected.load(); };
        j.send = [this] (const juce::var& reply) {
            last = reply;
            ++sent;
        };
        return j;
    }
};

} // namespace

// Alpha forces PNG at any height. Opaque strips are JPEG up to and including 65500 rows; 512 * 128
// = 65536 rows is past that.
TEST (StripEncoding, FormatDecision)
{
    EXPECT_EQ (formatName (true, 3472), "png");
    EXPECT_EQ (formatName (false, 3472), "jpeg");
    EXPECT_EQ (formatName (false, 65500), "jpeg");
    EXPECT_EQ (formatName (false, 65501), "png");
    EXPECT_EQ (formatName (false, 512 * 128), "png");
}

TEST (StripEncoding, OpaqueStripIsJpegAndAlphaStripPng)
{
    Link link;
    auto opaque = link.job (stripImage (176, 3472, false), false);
    EXPECT_TRUE (encodeStripJob (opaque));
    // The strip is added to the reply's own object, so it comes after the three keys set by
    // knobReply.
    EXPECT_EQ (arttest::keysOf (link.last).joinIntoString (","), "t,role,ok,strip");
    EXPECT_TRUE (arttest::isJpeg (arttest::decodeBytes (link.last, "strip")));
    EXPECT_EQ (arttest::decodeImage (link.last, "strip").getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));

    auto clear = link.job (stripImage (64, 640, true), true);
    EXPECT_TRUE (encodeStripJob (clear));
    EXPECT_TRUE (arttest::isPng (arttest::decodeBytes (link.last, "strip")));
    // The picture has no transparent pixel, so PNG was chosen by the alpha flag and not by the
    // content.
    EXPECT_EQ (arttest::decodeImage (link.last, "strip").getPixelAt (0, 0).getAlpha(), 255);
}

TEST (StripEncoding, StripTooTallForJpegIsPng)
{
    // The JPEG writer would crash on 65,536 rows.
    Link link;
    auto tall = link.job (stripImage (16, 65536, false), false);
    EXPECT_TRUE (encodeStripJob (tall));
    EXPECT_TRUE (arttest::isPng (arttest::decodeBytes (link.last, "strip")));
    EXPECT_EQ (arttest::decodeImage (link.last, "strip").getBounds(), juce::Rectangle<int> (0, 0, 16, 65536));

    // The writer applies the same row limit when called directly, without the format decision of a
    // job.
    EXPECT_TRUE (arttest::isPng (writeJpeg (stripImage (8, 65501, false))));
    EXPECT_TRUE (arttest::isJpeg (writeJpeg (stripImage (8, 65500, false))));
}

TEST (StripEncoding, NothingIsSentAfterStopOrDisconnect)
{
    Link link;
    link.connected = false;
    auto offline = link.job (stripImage (32, 64, true), true);
    EXPECT_FALSE (encodeStripJob (offline));
    EXPECT_TRUE (offline.reply.hasProperty ("strip")); // encoded, then dropped

    link.connected = true;
    // The link is connected again here, so only the cleared flag can hold this reply back.
    link.alive->store (false);
    auto stopped = link.job (stripImage (32, 64, true), true);
    EXPECT_FALSE (encodeStripJob (stopped));
    EXPECT_EQ (link.sent.load(), 0);

    // A reply without an object is sent as it is.
    link.alive->store (true);
    auto bare = link.job (stripImage (32, 64, true), true);
    bare.reply = juce::var();
    EXPECT_TRUE (encodeStripJob (bare));
}

TEST (StripEncoderPool, AtMostSixtyFiveJobs)
{
    Link link;
    StripEncoderPool pool;
    // No pool exists until a strip is queued.
    EXPECT_FALSE (pool.hasPool());
    // Held jobs cannot finish during the loop, which makes the accepted count exact.
    pool.holdJobs (true);
    const auto image = stripImage (176, 3472, false);
    int accepted = 0;
    for (int i = 0; i < 70; ++i)
        accepted += pool.queueStrip (link.job (image, false)) ? 1 : 0;
    EXPECT_EQ (accepted, 65);
    EXPECT_EQ (pool.numJobs(), 65);
    // Zero bytes cannot break the byte bound, so this refusal comes from the job count alone.
    EXPECT_FALSE (pool.canAccept (0));

    pool.holdJobs (false);
    // The count goes up inside send, while the job may still be in the pool. Waiting for both
    // conditions lets the pending bytes be read after the last job has gone.
    EXPECT_TRUE (arttest::waitUntil ([&] { return link.sent.load() == 65 && pool.numJobs() == 0; }));
    EXPECT_EQ (pool.pendingBytes(), 0);
    EXPECT_TRUE (pool.canAccept (StripEncoderPool::stripBytes (176, 112, 31)));

    // 65 default strips stay well inside the byte bound: the count decides for them.
    EXPECT_LT (65 * StripEncoderPool::stripBytes (176, 112, 31), StripEncoderPool::maxPendingBytes);
}

TEST (StripEncoderPool, PendingImagesAreBoundedInBytes)
{
    // Four bytes a pixel: 512 * 512 * 128 * 4 = 134,217,728.
    EXPECT_EQ (StripEncoderPool::stripBytes (512, 512, 128), 128LL * 1024 * 1024);

    Link link;
    StripEncoderPool pool;
    pool.holdJobs (true);
    const auto image = stripImage (128, 65536, true); // 32 MiB, shared by every job
    int accepted = 0;
    for (int i = 0; i < 9; ++i)
        accepted += pool.queueStrip (link.job (image, true)) ? 1 : 0;
    // Eight jobs of 32 MiB fill the 256 MiB bound exactly, so reaching it is allowed and the ninth
    // job is refused.
    EXPECT_EQ (accepted, 8);
    EXPECT_EQ (pool.pendingBytes(), StripEncoderPool::maxPendingBytes);
    EXPECT_FALSE (pool.canAccept (1));
    // With eight jobs the count bound is far off, and adding nothing keeps the total at the limit.
    EXPECT_TRUE (pool.canAccept (0));

    // The checks come before rendering: a 512 x 128-frame strip is refused up front too.
    EXPECT_FALSE (pool.canAccept (StripEncoderPool::stripBytes (512, 512, 128)));

    const auto start = std::chrono::steady_clock::now();
    // The jobs are still held here, so stop has to discard them without waiting for their release.
    pool.stop();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
    EXPECT_FALSE (pool.hasPool());
    EXPECT_EQ (pool.pendingBytes(), 0);
    EXPECT_EQ (link.sent.load(), 0); // waiting jobs never send
}
