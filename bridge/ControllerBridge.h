#pragma once

// The controller link of one processor instance: a TCP client of a controller application on
// the same computer. This is the bridge's lifecycle and identity side; the transport and the
// message protocol grow on it. The link is off: nothing enables it yet.

#include "processor/ProcessorServices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class TarnelCompressorProcessor;

class ControllerBridge : public ControllerLink,
                         public juce::Thread,
                         public juce::Timer,
                         public juce::AudioProcessorParameter::Listener
{
public:
    explicit ControllerBridge (TarnelCompressorProcessor& owner);
    ~ControllerBridge() override;

    // Listens to every parameter, starts the 33 ms timer and the connection thread.
    void start() override;
    // Leaves the parameters, stops the timer and the thread, ends open gestures. Idempotent.
    void stop() override;

    // Track name and colour from the host; an empty name or a transparent colour means absent.
    void setTrackInfo (const juce::AudioProcessor::TrackProperties& properties) override;
    // Replaces the user label and queues a "label" message for the controller.
    void setLabel (const juce::String& label) override;
    // Marks state and structure as changed; the timer sends the messages.
    void markStateDirty() override;
    // The editor tells the bridge when its window opens and closes.
    void editorOpened() noexcept { editorOpen.store (true); }
    void editorClosed() noexcept { editorOpen.store (false); }

    // The track information last received: a name and a colour, each only when present.
    struct TrackInfo
    {
        bool hasName = false, hasColour = false;
        juce::String name;
        juce::Colour colour;
    };
    TrackInfo getTrackInfo() const;

    // Identity, guarded by identityLock.
    juce::String getInstanceId() const override;
    void setInstanceId (const juce::String& id) override;
    juce::String getLabel() const override;

    bool isEnabled() const noexcept override { return enabled; }
    bool isAlive() const noexcept { return alive->load(); }

    void run() override;
    void timerCallback() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Read by the bridge's timer; set by markStateDirty.
    std::atomic<bool> stateDirty { false };
    std::atomic<bool> structureChanged { false };
    std::atomic<bool> editorOpen { false };

private:
    TarnelCompressorProcessor& processor;

    bool enabled = false;
    int port = 9006;

    // Shared with asynchronous calls so that they can tell the bridge is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (false);

    mutable juce::CriticalSection identityLock;
    juce::String instanceId;
    juce::String runtimeId;
    juce::String userLabel;
    bool hasTrackName = false;
    bool hasTrackColour = false;
    juce::String trackName;
    juce::Colour trackColour;

    juce::CriticalSection queueLock;
    juce::StringArray outgoing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerBridge)
};
