/*
 * Links the processor to an outside controller through a background thread and a bounded queue of
 * JSON text lines. Messages from the setters and editor notifications go into that queue, and each
 * new line wakes the thread. Parameter callbacks leave only atomic marks, because they may run on
 * the audio thread. Identity and track data are guarded by identityLock, the queue and its byte
 * count by queueLock. Once stop has cleared the alive flag, start does nothing.
 */
#include "ControllerBridge.h"

#include "bridge/BridgeProtocol.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

namespace
{
juce::String newIdentity()
{
    // 32 lower-case hexadecimal digits of a random (version 4) id, no separators.
    return juce::Uuid().toString();
}

bool isMeterLine (const juce::String& line)
{
    // Compares the exact beginning of the line, so "t" must stay the message's first property,
    // with one space after the colon. Otherwise enqueueLine no longer sees the line as one to drop
    // first.
    return line.startsWith ("{\"t\": \"meter\"");
}
} // namespace

ControllerBridge::Timings ControllerBridge::Timings::scaled (double factor) const
{
    auto t = *this;
    // Each duration has to be listed here to be scaled. The lower bound of 1 keeps a small factor
    // from rounding a wait down to 0: 40 times 0.001 becomes 1.
    for (int* v : { &t.connectTimeout, &t.greetingTimeout, &t.greetingPoll, &t.firstBackoff, &t.backoffStep,
                    &t.longestBackoff, &t.readyWait, &t.idleWait, &t.writeWait, &t.gestureIdle, &t.interactionGap,
                    &t.stopTimeout, &t.timerInterval })
        *v = juce::jmax (1, juce::roundToInt (*v * factor));
    return t;
}

ControllerBridge::Timings& ControllerBridge::defaultTimings()
{
    // One instance serves the whole process and is handed out by mutable reference, so a change
    // shows in bridges constructed afterwards.
    static Timings timings;
    return timings;
}

ControllerBridge::ControllerBridge (TarnelCompressorProcessor& owner)
    : juce::Thread ("Brovane bridge", 2 * 1024 * 1024)
    , processor (owner)
    , timings (defaultTimings())
    , instanceId (newIdentity())
    , runtimeId (newIdentity())
{
    const auto settings = brovane::link::loadBridgeSettings();
    enabled = settings.enabled;
    port = settings.port;

    const auto& parameters = processor.getParameters();
    paramCount = parameters.size();
    // At least one element is allocated, even when the processor has no parameters.
    paramDirty = std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) juce::jmax (1, paramCount));
    for (int i = 0; i < juce::jmax (1, paramCount); ++i)
        paramDirty[(size_t) i].store (0);

    // Parameters are sorted by id once, here, so that parameterValueChanged needs only an array
    // lookup and no string work on the audio thread. Indices follow the processor's parameter
    // order, and parameters that are not ranged keep 0.
    structuralIndex.assign ((size_t) juce::jmax (1, paramCount), 0);
    sectionIndex.assign ((size_t) juce::jmax (1, paramCount), 0);
    for (int i = 0; i < paramCount; ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
        {
            const auto id = ranged->getParameterID();
            const auto base = slotParameterBaseId (id);
            structuralIndex[(size_t) i] = base == "circuitType" || base == "chainSize" || base == "slotLane" || base == "slotBypass";
            sectionIndex[(size_t) i] = id.startsWith ("section");
        }
}

ControllerBridge::~ControllerBridge()
{
    // The thread must have ended before its object goes away. If stop has already run, this call
    // returns at once.
    stop();
}

//==============================================================================================
void ControllerBridge::start()
{
    // The check for a running thread makes a repeated start harmless.
    if (! enabled || ! alive->load() || isThreadRunning())
        return;

    for (auto* p : processor.getParameters())
        p->addListener (this);

    startTimer (timings.timerInterval);
    startThread (juce::Thread::Priority::low);
}

void ControllerBridge::stop()
{
    // The exchange lets exactly one caller carry out the shutdown, even when two arrive together.
    if (! alive->exchange (false))
        return;

    stopTimer();
    for (auto* p : processor.getParameters())
        p->removeListener (this);

    // Art not yet drawn is dropped, waiting replies never send, and a running encode is asked to
    // stop (3000 ms).
    artQueue.clear();
    encoderPool.stop();

    // The exit flag is set before the wake-up, so a thread roused from its wait already finds it.
    signalThreadShouldExit();
    notify();
    // False means the thread did not end within the timeout and was ended by force.
    lastStopClean = stopThread (timings.stopTimeout);

    closeStaleGestures (true);
}

//==============================================================================================
void ControllerBridge::setTrackInfo (const juce::AudioProcessor::TrackProperties& properties)
{
    {
        const juce::ScopedLock sl (identityLock);
        const bool hasName = properties.name.isNotEmpty();
        const bool hasColour = ! properties.colour.isTransparent();
        // An empty name or a transparent colour leaves the stored value alone, but hasTrack
        // follows the latest call only. After "Bass", a call with neither keeps the name and sets
        // hasTrack to false.
        hasTrack = hasName || hasColour;
        if (hasName)
            trackName = properties.name;
        if (hasColour)
            trackColour = properties.colour.getARGB();
    }

    // The block above has ended, so identityLock is not held while the message is queued. Without
    // a connection the data is only stored, whereas setLabel queues its message regardless.
    if (connected.load())
        sendMessage (buildTrackMessage());
}

void ControllerBridge::setLabel (const juce::String& newLabel)
{
    // The label travels in every "hello" and in the host's saved state: a longer one is cut.
    const auto kept = newLabel.substring (0, maxLabelLength);
    {
        const juce::ScopedLock sl (identityLock);
        label = kept;
    }
    sendMessage (buildLabelMessage (kept));
}

void ControllerBridge::markStateDirty()
{
    stateDirty.store (true);
    structureRefresh.store (true);
}

juce::String ControllerBridge::getInstanceId() const
{
    // The copy is made under the lock because another thread may be assigning the string at the
    // same moment.
    const juce::ScopedLock sl (identityLock);
    return instanceId;
}

void ControllerBridge::setInstanceId (const juce::String& id)
{
    const juce::ScopedLock sl (identityLock);
    instanceId = id;
}

juce::String ControllerBridge::getLabel() const
{
    const juce::ScopedLock sl (identityLock);
    return label;
}

juce::String ControllerBridge::getRuntimeId() const
{
    const juce::ScopedLock sl (identityLock);
    return runtimeId;
}

bool ControllerBridge::hasTrackInfo() const
{
    const juce::ScopedLock sl (identityLock);
    return hasTrack;
}

juce::String ControllerBridge::getTrackName() const
{
    const juce::ScopedLock sl (identityLock);
    return trackName;
}

juce::uint32 ControllerBridge::getTrackColour() const
{
    const juce::ScopedLock sl (identityLock);
    return trackColour;
}

//==============================================================================================
void ControllerBridge::notifyEditorOpened()
{
    editorOpen.store (true);
    sendFocus ("open");
}

void ControllerBridge::notifyEditorClosed()
{
    editorOpen.store (false);
    sendFocus ("close");
}

void ControllerBridge::notifyInteraction()
{
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32. The stored time moves only when a message is sent, so steady interaction still
    // reports once per gap.
    if (now - lastInteractMs < (juce::uint32) timings.interactionGap)
        return;
    lastInteractMs = now;
    sendFocus ("interact");
}

//==============================================================================================
void ControllerBridge::sendMessage (const juce::var& message)
{
    // The flag keeps the JSON on a single line, which a queue of lines depends on.
    enqueueLine (juce::JSON::toString (message, true));
}

void ControllerBridge::enqueueLine (const juce::String& line)
{
    using namespace brovane::link;

    // Size and kind are worked out before the lock is taken, to hold it for less time. One byte is
    // counted on top of the text, so "abc" counts as 4.
    QueuedLine entry { line, line.getNumBytesAsUTF8() + 1, isMeterLine (line) };

    const juce::ScopedLock sl (queueLock);

    const auto dropOne = [this] {
        // The oldest meter line goes first, and only without one does the oldest line of all. The
        // queue must not be empty here.
        auto victim = std::find_if (outgoingQueue.begin(), outgoingQueue.end(), [] (const QueuedLine& q) { return q.isMeter; });
        if (victim == outgoingQueue.end())
            victim = outgoingQueue.begin();
        // The size is subtracted first, since erasing invalidates the iterator.
        queuedBytes -= victim->bytes;
        outgoingQueue.erase (victim);
    };

    if (outgoingQueue.size() >= maxQueuedLines)
        dropOne();
    if (outgoingQueue.size() >= maxQueuedLines)
        dropOne();
    // Testing for an empty queue ends the loop when the new line alone exceeds the byte limit; it
    // is then queued by itself.
    while (! outgoingQueue.empty() && queuedBytes + entry.bytes > maxQueuedBytes)
        dropOne();

    queuedBytes += entry.bytes;
    outgoingQueue.push_back (std::move (entry));
    notify();
}

std::size_t ControllerBridge::getQueuedLineCount() const
{
    const juce::ScopedLock sl (queueLock);
    return outgoingQueue.size();
}

std::size_t ControllerBridge::getQueuedByteCount() const
{
    const juce::ScopedLock sl (queueLock);
    return queuedBytes;
}

juce::StringArray ControllerBridge::getQueuedLines() const
{
    const juce::ScopedLock sl (queueLock);
    juce::StringArray lines;
    for (const auto& q : outgoingQueue)
        lines.add (q.text);
    return lines;
}

bool ControllerBridge::queueIsEmpty() const
{
    const juce::ScopedLock sl (queueLock);
    return outgoingQueue.empty();
}

void ControllerBridge::clearQueue()
{
    const juce::ScopedLock sl (queueLock);
    outgoingQueue.clear();
    // Must be reset together with the queue, as it is the sum of the queued sizes that enqueueLine
    // checks against its limit.
    queuedBytes = 0;
}

//==============================================================================================
void ControllerBridge::parameterValueChanged (int parameterIndex, float)
{
    // Any thread, the audio thread included: atomic stores only.
    if (parameterIndex < 0 || parameterIndex >= paramCount)
        return;

    paramDirty[(size_t) parameterIndex].store (1, std::memory_order_relaxed);
    // Stored after the parameter's own mark, so a thread that sees this flag set also sees the
    // mark behind it.
    anyParamDirty.store (true);

    // A structural change marks the mixer as well, while a section parameter marks the mixer
    // alone.
    if (structuralIndex[(size_t) parameterIndex] != 0)
    {
        structureChanged.store (true);
        mixerDirty.store (true);
    }
    else if (sectionIndex[(size_t) parameterIndex] != 0)
        mixerDirty.store (true);
}

ControllerBridge* TarnelCompressorProcessor::getBridge() noexcept
{
    // Gives null when there is no link or it is of another type, so callers have to check.
    return dynamic_cast<ControllerBridge*> (getControllerLink());
}
