#include "ControllerBridge.h"

#include "processor/TarnelCompressorProcessor.h"

ControllerBridge::ControllerBridge (TarnelCompressorProcessor& owner)
    : juce::Thread ("Brovane bridge")
    , processor (owner)
    , instanceId (juce::Uuid().toDashedString())
    , runtimeId (juce::Uuid().toDashedString())
{
}

ControllerBridge::~ControllerBridge()
{
    stop();
}

void ControllerBridge::start()
{
    if (alive->exchange (true))
        return;

    for (auto* p : processor.getParameters())
        p->addListener (this);

    startTimer (33);
    startThread();
}

void ControllerBridge::stop()
{
    if (! alive->exchange (false))
        return;

    stopTimer();
    for (auto* p : processor.getParameters())
        p->removeListener (this);

    signalThreadShouldExit();
    notify();
    stopThread (3000);
}

void ControllerBridge::setTrackInfo (const juce::AudioProcessor::TrackProperties& properties)
{
    const juce::ScopedLock sl (identityLock);
    hasTrackName = properties.name.isNotEmpty();
    hasTrackColour = ! properties.colour.isTransparent();
    if (hasTrackName)
        trackName = properties.name;
    if (hasTrackColour)
        trackColour = properties.colour;
}

void ControllerBridge::setLabel (const juce::String& label)
{
    {
        const juce::ScopedLock sl (identityLock);
        userLabel = label;
    }

    auto message = std::make_unique<juce::DynamicObject>();
    message->setProperty ("t", "label");
    message->setProperty ("label", label);
    const juce::ScopedLock sl (queueLock);
    outgoing.add (juce::JSON::toString (juce::var (message.release()), true));
}

void ControllerBridge::markStateDirty()
{
    stateDirty.store (true);
    structureChanged.store (true);
}

ControllerBridge::TrackInfo ControllerBridge::getTrackInfo() const
{
    const juce::ScopedLock sl (identityLock);
    return { hasTrackName, hasTrackColour, trackName, trackColour };
}

juce::String ControllerBridge::getInstanceId() const
{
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
    return userLabel;
}

void ControllerBridge::run()
{
    while (! threadShouldExit())
        wait (100);
}

void ControllerBridge::timerCallback()
{
    stateDirty.exchange (false);
    structureChanged.exchange (false);
}

void ControllerBridge::parameterValueChanged (int, float) {}

ControllerBridge* TarnelCompressorProcessor::getBridge() noexcept
{
    return dynamic_cast<ControllerBridge*> (getControllerLink());
}
