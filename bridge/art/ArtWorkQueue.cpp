/*
 * Feeds art work to the encoder pool in arrival order, drawing it on a timer in short slices. add
 * counts the work's bytes and starts the timer; renderSlice draws the front entry, takes its bytes
 * off again when it leaves and passes the finished reply on. The timer stops when no entry is
 * left.
 */
#include "ArtWorkQueue.h"

namespace brovane::art
{
namespace
{
bool isOpen (const StripJob& link)
{
    return link.alive != nullptr && link.alive->load() && link.connected != nullptr && link.connected();
}
} // namespace

ArtWorkQueue::ArtWorkQueue (StripEncoderPool& e)
    : encoder (e)
{
}

ArtWorkQueue::~ArtWorkQueue()
{
    stopTimer();
}

bool ArtWorkQueue::canAccept (juce::int64 requestBytes) const
{
    return size() + encoder.numJobs() < StripEncoderPool::maxJobs
           && bytes + encoder.pendingBytes() + requestBytes <= StripEncoderPool::maxPendingBytes;
}

bool ArtWorkQueue::add (std::unique_ptr<ArtWork> work, StripJob link)
{
    if (work == nullptr || ! canAccept (work->bytes))
        return false;
    bytes += work->bytes;
    entries.push_back ({ std::move (work), std::move (link) });
    if (! isTimerRunning())
        startTimer (1);
    return true;
}

bool ArtWorkQueue::renderSlice()
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + sliceMs;
    while (! entries.empty() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        auto& entry = entries.front();
        const bool open = isOpen (entry.link);
        // A closed link skips the drawing; open work that is not done stays in front and goes on
        // next turn, so no later request overtakes it.
        if (open && ! entry.work->render (deadline))
            break;

        // Moved out first, because pop_front destroys the element that entry refers to.
        auto finished = std::move (entry);
        entries.pop_front();
        bytes -= finished.work->bytes;
        if (! open)
            continue;

        auto job = std::move (finished.link);
        job.reply = finished.work->reply;
        job.pictures = std::move (finished.work->pictures);
        finished.work.reset(); // what only the drawing needed goes before the encoder runs
        encoder.queueStrip (std::move (job));
    }
    return ! entries.empty();
}

void ArtWorkQueue::clear()
{
    entries.clear();
    bytes = 0;
    stopTimer();
}

void ArtWorkQueue::timerCallback()
{
    if (! renderSlice())
        stopTimer();
}
} // namespace brovane::art
