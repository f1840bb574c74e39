/*
 * Encodes pictures on a worker thread within a job and byte budget. queueStrip weighs the pictures
 * and hands them to a job that adds their bytes to a shared counter when built and takes them off
 * when destroyed, so a job removed before it ran balances too.
 */
#include "StripEncoding.h"

namespace brovane::art
{
bool encodeStripJob (StripJob& job)
{
    writePictures (job.reply, job.pictures);

    // Checked after the encoding, which takes time, so that a bridge that stopped meanwhile is
    // sent nothing.
    const bool alive = job.alive != nullptr && job.alive->load();
    if (! alive || job.connected == nullptr || ! job.connected() || job.send == nullptr)
        return false;
    job.send (job.reply);
    return true;
}

namespace
{
class EncodeJob final : public juce::ThreadPoolJob
{
public:
    EncodeJob (StripJob j, juce::int64 b, std::shared_ptr<std::atomic<juce::int64>> p,
               std::shared_ptr<std::atomic<bool>> h)
        : juce::ThreadPoolJob ("strip encoder")
        , job (std::move (j))
        , bytes (b)
        , pending (std::move (p))
        , held (std::move (h))
    {
        pending->fetch_add (bytes);
    }

    ~EncodeJob() override { pending->fetch_sub (bytes); }

    JobStatus runJob() override
    {
        while (held->load())
        {
            if (shouldExit())
                return jobHasFinished;
            juce::Thread::sleep (2);
        }
        if (! shouldExit())
            encodeStripJob (job);
        return jobHasFinished;
    }

private:
    StripJob job;
    const juce::int64 bytes;
    std::shared_ptr<std::atomic<juce::int64>> pending;
    std::shared_ptr<std::atomic<bool>> held;
};
} // namespace

StripEncoderPool::StripEncoderPool() = default;

StripEncoderPool::~StripEncoderPool()
{
    stop();
}

juce::int64 StripEncoderPool::stripBytes (int w, int h, int frames) noexcept
{
    // The cast comes first to make the whole product 64-bit: 1000 x 1000 pixels in 600 frames is
    // 2,400,000,000 bytes, more than a 32-bit int holds.
    return (juce::int64) juce::jmax (0, w) * juce::jmax (0, h) * juce::jmax (0, frames) * 4;
}

int StripEncoderPool::numJobs() const
{
    return pool != nullptr ? pool->getNumJobs() : 0;
}

bool StripEncoderPool::canAccept (juce::int64 bytes) const
{
    return numJobs() < maxJobs && pending->load() + bytes <= maxPendingBytes;
}

bool StripEncoderPool::queueStrip (StripJob job)
{
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::low);

    // Summed before the job is moved from below.
    juce::int64 bytes = 0;
    for (const auto& p : job.pictures)
        bytes += pictureBytes (p.image.getWidth(), p.image.getHeight());
    if (! canAccept (bytes))
        return false;
    // The true lets the pool delete the finished job, which gives its bytes back.
    pool->addJob (new EncodeJob (std::move (job), bytes, pending, held), true);
    return true;
}

void StripEncoderPool::stop()
{
    if (pool == nullptr)
        return;
    // A job that has begun encoding no longer reads shouldExit; from then on the checks in
    // encodeStripJob decide whether it sends.
    pool->removeAllJobs (true, 3000);
    pool.reset();
}
} // namespace brovane::art
