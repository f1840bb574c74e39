#pragma once

// The controller link of one processor instance: a TCP client of the controller application on
// 127.0.0.1. One low-priority thread connects, greets, moves lines both ways and turns parameter
// changes into "param" lines; a 33 ms timer on the message thread sends structure, state, mixer
// and meter messages; received messages (except "ping") are dispatched on the message thread.
//
// Source files: ControllerBridge.cpp (lifecycle, settings, identity, queue), BridgeTransport.cpp
// (thread, handshake, connection loop, line writer), BridgeMessages.cpp (messages to the
// controller), MixerDescription.cpp, BridgeDispatch.cpp (messages from the controller).

#include "bridge/BridgeSettings.h"
#include "bridge/art/ArtWorkQueue.h"
#include "processor/ProcessorServices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TarnelCompressorProcessor;

namespace brovane
{
class BridgeEditorHooks;
}

namespace brovane::link
{
class LineBuffer;
}

class ControllerBridge : public ControllerLink,
                         public juce::Thread,
                         public juce::Timer,
                         public juce::AudioProcessorParameter::Listener
{
public:
    /** Every time of the link, in milliseconds, in one place so that tests can run them faster. */
    struct Timings
    {
        int connectTimeout = 800;
        int greetingTimeout = 1500;
        int greetingPoll = 100;
        int firstBackoff = 2000;
        int backoffStep = 1000;
        int longestBackoff = 10000;
        int readyWait = 15;
        int idleWait = 15;
        int writeWait = 100;
        int maxWriteStalls = 200;
        int gestureIdle = 300;
        int interactionGap = 250;
        int stopTimeout = 3000;
        int timerInterval = 33;

        /** These timings with every waiting time multiplied by factor (counts stay). */
        Timings scaled (double factor) const;
    };

    /** The timings a bridge takes when it is constructed (tests may change them first). */
    static Timings& defaultTimings();

    explicit ControllerBridge (TarnelCompressorProcessor& owner);
    ~ControllerBridge() override;

    //==========================================================================================
    // Called by the processor.

    /** When enabled: listens to every parameter, starts the timer and the thread. */
    void start() override;
    /** Clears the alive flag, stops timer, listener, thread and encoder pool, ends the open
        gestures. Safe to call more than once. */
    void stop() override;

    /** The host's track properties (an empty name or a transparent colour is absent); sends
        "track" while connected. */
    void setTrackInfo (const juce::AudioProcessor::TrackProperties& properties) override;
    /** Replaces the user label, cut to its first maxLabelLength characters, and sends "label"
        with what was kept (queued while no connection is open). */
    void setLabel (const juce::String& newLabel) override;
    static constexpr int maxLabelLength = 256;
    /** After a state load: "state", "ui" and "panel" go out at the next timer tick. */
    void markStateDirty() override;

    juce::String getInstanceId() const override;
    void setInstanceId (const juce::String& id) override;
    juce::String getLabel() const override;
    juce::String getRuntimeId() const;
    bool hasTrackInfo() const;
    juce::String getTrackName() const;
    juce::uint32 getTrackColour() const;

    //==========================================================================================
    // Called by the editor.

    /** The editor's window opened or closed: "focus" with reason "open" or "close". */
    void notifyEditorOpened();
    void notifyEditorClosed();
    /** A mouse press in the editor: "focus" with reason "interact", at most every 250 ms. */
    void notifyInteraction();

    //==========================================================================================
    bool isEnabled() const noexcept override { return enabled; }
    int getPort() const noexcept { return port; }
    bool isAlive() const noexcept { return alive->load(); }
    /** False when the last stop had to end the thread by force. */
    bool stoppedCleanly() const noexcept { return lastStopClean; }

    /** Serialises a message (single-line JSON) and queues it. Any thread. */
    void sendMessage (const juce::var& message);
    /** Queues one line for the bridge thread, dropping old lines beyond 2000 lines or 64 MiB
        (meter lines first). Any thread. */
    void enqueueLine (const juce::String& line);
    /** Lines and bytes waiting in the queue. */
    std::size_t getQueuedLineCount() const;
    std::size_t getQueuedByteCount() const;
    /** A copy of the queued lines, oldest first (for diagnostics and tests). */
    juce::StringArray getQueuedLines() const;

    /** Acts on one message from the controller. Message thread. */
    void dispatchMessage (const juce::var& message);

    /** A "knob?" request once an editor is open: the strip of the knob the editor lends for
        the role joins the art queue, which draws it, and the encoder pool sends it; errors are
        answered at once, and a request over the queue's bounds gets no answer. hooks null: no
        knob for any role. */
    void answerKnobRequest (brovane::BridgeEditorHooks* hooks, const juce::var& message);

    /** The queue that draws art replies in slices, and the pool that encodes and sends them
        (tests hold its jobs through it). */
    brovane::art::ArtWorkQueue& getArtQueue() noexcept { return artQueue; }
    brovane::art::StripEncoderPool& getEncoderPool() noexcept { return encoderPool; }

    //==========================================================================================
    // Messages to the controller (message thread unless noted; the handshake builds the first
    // five on the bridge thread).
    juce::var buildHello() const;
    juce::var buildCatalog() const;
    juce::var buildUi() const;
    juce::var buildPanel (int slot) const;
    juce::var buildState() const;
    juce::var buildMeter() const;
    juce::var buildMixer() const;
    /** "ui", then "panel" of the focused slot; remembers what was sent. */
    void sendStructure();
    void sendFocus (const juce::String& reason);
    /** One "param" line per parameter changed since the previous flush. Bridge thread. */
    void flushParamChanges();

    //==========================================================================================
    // Writes made for the controller (message thread).
    void setParameterFromController (const juce::String& parameterId, double value);
    void closeStaleGestures (bool closeAll);
    int getOpenGestureCount() const noexcept { return (int) openGestures.size(); }

    //==========================================================================================
    void run() override;
    void timerCallback() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Flags shared between the threads.
    std::atomic<bool> structureChanged { false };
    std::atomic<bool> connected { false };
    /** Counts the connections made so far; work queued for one connection (a knob strip) is
        sent only while that same connection is open. */
    std::atomic<juce::uint32> connectionNumber { 0 };
    std::atomic<bool> metersOn { false };
    std::atomic<bool> editorOpen { false };
    std::atomic<bool> stateDirty { false };
    std::atomic<bool> structureRefresh { false };
    std::atomic<bool> mixerDirty { false };
    std::atomic<bool> anyParamDirty { false };
    std::atomic<int> lastEditFromController { 0 };
    std::atomic<int> lastSentSlot { -1 }, lastSentCircuit { -1 }, lastSentChainSize { -1 };

private:
    struct QueuedLine
    {
        juce::String text;
        std::size_t bytes = 0;
        bool isMeter = false;
    };

    struct OpenGesture
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::uint32 lastTouchMs = 0;
    };

    // Transport (bridge thread).
    bool connectAndHandshake (juce::StreamingSocket& socket, brovane::link::LineBuffer& received);
    void sessionLoop (juce::StreamingSocket& socket, brovane::link::LineBuffer& received);
    bool writeLine (juce::StreamingSocket& socket, const juce::String& line);
    void handleReceivedLine (const juce::String& line, bool answerPing);
    void postToMessageThread (const juce::var& message);
    bool queueIsEmpty() const;
    void clearQueue();

    // Messages.
    juce::var buildParam (juce::RangedAudioParameter& parameter, const juce::String& source) const;
    juce::var buildLabelMessage (const juce::String& text) const;
    juce::var buildTrackMessage() const;
    int circuitOfSlot (int slot) const;
    float plainValueOf (const juce::String& parameterId, float fallback) const;
    int laneOfSlot (int slot) const;

    // Messages from the controller.
    void touchGesture (juce::RangedAudioParameter& parameter);
    void applyCircuitTypeFromController (const juce::String& parameterId, double value);
    void nudgeControl (const juce::String& name, double amount, bool fine, bool isStep);
    void moveFader (const juce::var& message);
    void changeChain (const juce::var& message);
    int getSlotLane (int slot) const;
    void setSlotLane (int slot, int lane);
    void handleMixerWindowRequest (const juce::String& op);
    void dispatchArtRequest (const juce::String& type, const juce::var& message);
    /** The art queue's way back: this bridge's alive flag, this connection, sendMessage. */
    brovane::art::StripJob artLink();

    TarnelCompressorProcessor& processor;
    const Timings timings;
    bool enabled = true;
    int port = 9006;
    bool lastStopClean = true;

    // Per parameter index: dirty byte, and whether the index is structural or a section control.
    int paramCount = 0;
    std::unique_ptr<std::atomic<std::uint8_t>[]> paramDirty;
    std::vector<std::uint8_t> structuralIndex, sectionIndex;

    mutable juce::CriticalSection queueLock;
    std::deque<QueuedLine> outgoingQueue;
    std::size_t queuedBytes = 0;

    brovane::art::StripEncoderPool encoderPool;
    brovane::art::ArtWorkQueue artQueue { encoderPool };

    mutable juce::CriticalSection identityLock;
    juce::String instanceId, label, runtimeId, trackName;
    juce::uint32 trackColour = 0;
    bool hasTrack = false;

    juce::uint32 lastInteractMs = 0;
    std::vector<OpenGesture> openGestures;

    // Shared with every posted callback, which does nothing once it is false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerBridge)
};
