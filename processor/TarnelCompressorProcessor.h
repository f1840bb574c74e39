#pragma once

// The plug-in processor: buses, the parameter tree with every host parameter, the ten chain
// slots, the update-checker handle and the controller bridge. It composes its parts (chain
// routing, parameter dispatch, the host-bypass fader, meters, the state codec, undo and A/B,
// level compensation); the audio path's stages are in BlockProcessing.cpp.

#include "processor/ChainRouter.h"
#include "processor/DryInputHistory.h"
#include "processor/HostBypassFader.h"
#include "processor/LevelCompensation.h"
#include "processor/published/LevelHistory.h"
#include "processor/published/ProcessorReadings.h"
#include "processor/MeterRails.h"
#include "processor/ParameterDispatch.h"
#include "processor/PeakMeters.h"
#include "processor/ProcessorServices.h"
#include "processor/ParameterIds.h"
#include "processor/CompareSides.h"
#include "processor/UndoHistory.h"
#include "processor/dsp/CircuitRegistry.h"
#include "processor/slot/SlotControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ControllerBridge;
class ICompressorCircuit;

namespace tnl::upd
{
class UpdateChecker;
}

class TarnelCompressorProcessor : public juce::AudioProcessor,
                                  public juce::AudioProcessorValueTreeState::Listener,
                                  public RailReadingSource,
                                  public LevelHistorySource,
                                  public ParameterTreeSource
{
public:
    static constexpr int numSlots = ParameterCounts::slots;
    static constexpr int numSections = ParameterCounts::sections;
    static constexpr int numLanes = ParameterCounts::lanes;
    static constexpr int numSmoothed = SlotControls::numSmoothed;
    static constexpr int numSwitches = SlotControls::numSwitches;
    static constexpr int historySize = 32768;

    TarnelCompressorProcessor();
    ~TarnelCompressorProcessor() override;

    // Every host parameter, in host order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==========================================================================================
    const juce::String getName() const override { return "KV-5R"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==========================================================================================
    // Number of active slots, 1..10.
    int getChainSize() const;
    // Selects the slot the editor and the meters follow (limited to 0..9).
    void setFocusedSlot (int index);
    // Traits of the circuit the focused slot's circuitType parameter names.
    CircuitTraits getFocusedCircuitTraits() const;
    // Hands the FET level behaviour to every circuit of every slot.
    void pushLevelCompensation();

    CompressorSlot& getSlot (int index) { return *slots[(size_t) juce::jlimit (0, numSlots - 1, index)]; }
    // The controller link, as its own type (defined by the bridge library) and as the
    // processor knows it; null when no link was installed.
    ControllerBridge* getBridge() noexcept;
    ControllerLink* getControllerLink() noexcept { return bridge.get(); }
    // The process-wide update checker this processor holds a handle on.
    tnl::upd::UpdateChecker* getUpdateChecker() noexcept { return updateChecker.get(); }

    // Whether a slot is bypassed (index limited to 0..9).
    bool isSlotBypassed (int slotIndex) const noexcept;
    // Latency of the whole chain, in samples.
    int computeChainLatency() const noexcept;
    // Latency one slot contributes, in samples.
    int slotLatency (int slotIndex) const noexcept;

    //==========================================================================================
    juce::AudioProcessorValueTreeState parameters;

    // Fields read by the editor and the bridge.
    std::atomic<int> focusedSlot { 0 };
    std::atomic<float> inputPeakMax { 0.0f }, outputPeakMax { 0.0f }, gainReductionMax { 0.0f }, meterReadingMax { 0.0f };
    std::array<std::atomic<float>, 2> inputPeak {}, outputPeak {};
    std::atomic<float> railA { 0.0f }, railB { 0.0f }, railMarkerA { 0.0f }, railMarkerB { 0.0f };
    std::atomic<float> activity { 1.0f };
    std::vector<PublishedLevelRecord> levelHistory;
    std::atomic<int> historyWriteIndex { 0 };
    std::atomic<float> editorScale { 0.0f }, mixerScale { 0.0f };

    // The published fields above as the widgets read them.
    RailReadings readRails() const noexcept override
    {
        return { railA.load (std::memory_order_relaxed), railB.load (std::memory_order_relaxed),
                 railMarkerA.load (std::memory_order_relaxed), railMarkerB.load (std::memory_order_relaxed),
                 activity.load (std::memory_order_relaxed) };
    }
    const std::vector<PublishedLevelRecord>& historyRecords() const noexcept override { return levelHistory; }
    int historyWritePosition() const noexcept override { return historyWriteIndex.load (std::memory_order_acquire); }
    juce::AudioProcessorValueTreeState& parameterTree() noexcept override { return parameters; }

    // The FET circuits' legacy level (see LevelCompensation): set by a state load on the message
    // thread, handed to the circuits by the audio thread's full refresh or pushLevelCompensation.
    bool isFetLegacyLevel() const noexcept { return levelCompensation.isFetLegacyLevel(); }
    void setFetLegacyLevel (bool legacy) noexcept { levelCompensation.setFetLegacyLevel (legacy); }

    // Ids of the smoothed and switch parameters, in bit order.
    static const std::array<const char*, numSmoothed>& smoothedBaseIds();
    static const std::array<const char*, numSwitches>& switchBaseIds();

    // Readings of the parameter dispatch (tests and benchmarks).
    double getSmoothedValue (int slot, int index) const noexcept { return dispatch.getSmoothedValue (slot, index); }
    double getMaxPendingDistance() const noexcept { return dispatch.getMaxPendingDistance(); }
    // Depth of the bulk-apply bracket (0 outside it).
    int getApplyCounter() const noexcept { return applyCounter.load(); }
    // The controls of a slot marked as changed and not yet handed to it by the audio thread.
    uint32_t getPendingChangeMask (int slot) const noexcept { return dispatch.pendingChangeMask (slot); }
    // A full refresh of every slot is asked for and not yet done; clearing it lets a check see
    // whether the next operation asks again.
    bool isFullRefreshPending() const noexcept { return dispatch.isFullRefreshPending(); }
    void clearFullRefreshRequest() noexcept { dispatch.clearFullRefreshRequest(); }

    // The latency last reported to the host, in samples; the audio path reads this copy rather
    // than the framework's plain field, which the message thread writes.
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    // Message thread: reports the latency the audio thread last found to the host, when it
    // differs from the reported one. Called by a timer; the audio thread never notifies.
    void reportPendingLatency();
    static constexpr int latencyPollMs = 20;

    // The sub-block length generator, advanced once per sub-block, and the seed it starts from:
    // a linear congruential sequence picks 8..24 samples; while a parameter is still far from its
    // target (beyond glideDistanceLimit), limitedSubBlockLength shortens the pick.
    static int nextSubBlockLength (uint32_t& seed, double maxDistance, double sampleRate) noexcept
    {
        seed = seed * subBlockSeedMultiplier + subBlockSeedIncrement;
        const int k = shortestRandomSubBlock + (int) ((seed >> 24) % randomSubBlockSpan);
        return maxDistance > glideDistanceLimit ? limitedSubBlockLength (k, seed, maxDistance, sampleRate) : k;
    }
    static constexpr uint32_t initialSubBlockSeed = 0x12345678u;
    static constexpr uint32_t subBlockSeedMultiplier = 1664525u;
    static constexpr uint32_t subBlockSeedIncrement = 1013904223u;
    static constexpr int shortestRandomSubBlock = 8;
    static constexpr uint32_t randomSubBlockSpan = 17u;
    static constexpr double glideDistanceLimit = 0.008;
    // The random pick k of the generator at this seed, shortened so the jump per sub-block stays
    // small while a parameter is maxDistance from its target.
    static int limitedSubBlockLength (int k, uint32_t seed, double maxDistance, double sampleRate) noexcept;

    // State, undo, compare and level compensation
    // A snapshot: every parameter's normalised value (0..1), in host order.
    using ParameterSnapshot = UndoHistory::Snapshot;
    using UndoStep = UndoHistory::Step;
    static constexpr int maxUndoSteps = UndoHistory::maxSteps;

    // The current snapshot. Message thread.
    ParameterSnapshot takeParameterSnapshot() const;
    // Makes the parameters equal to a snapshot as one bulk change that records no undo step;
    // a snapshot of another length is ignored. Message thread.
    void applyParameterSnapshot (const ParameterSnapshot& snapshot);
    // Opens and closes an undo transaction (nesting allowed; the outermost pair records one step).
    void beginUndoTransaction();
    void endUndoTransaction();
    // Step back or forward through the history; nothing happens on an empty stack.
    void undo();
    void redo();
    int getNumUndoSteps() const noexcept { return undoHistory.getNumUndoSteps(); }
    int getNumRedoSteps() const noexcept { return undoHistory.getNumRedoSteps(); }
    // The bracket around any change of many parameters: one undo step, and the audio thread
    // holds back per-parameter handling until one full refresh after the bracket.
    void beginBulkApply();
    void endBulkApply();
    // Stores the current settings as the side being left and shows the other side (bypass stays).
    void switchABSide (bool toB);
    bool isShowingSideB() const noexcept { return compareSides.isShowingSideB(); }
    // Sets every per-slot parameter of one slot (0..9) to its default, as one undo step.
    void resetSlotToDefaults (int slotIndex);

    // Moves the level change expected from switching slot (0..9) to circuit (0..8) into the
    // slot's makeup or output gain and holds both until the switch lands; the caller then sets
    // circuitType. Message thread.
    void setCircuitWithCompensation (int slotIndex, int circuitIndex);
    // Adds delta (dB) to the slot's makeupGain (unless outComp is on) and then outputGain, as
    // far as their ranges allow; returns the dB taken in total and, through outputPartDb, the
    // part taken by outputGain.
    double applyLevelDelta (int slotIndex, double deltaDb, double* outputPartDb = nullptr);
    // Level change (dB) of the FET circuits' level compensation at a threshold (dB); 0 for
    // every other circuit.
    static double fetThresholdTerm (double thresholdDb, int circuitIndex) noexcept
    {
        return LevelCompensation::fetThresholdTerm (thresholdDb, circuitIndex);
    }

private:
    class UndoListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit UndoListener (TarnelCompressorProcessor& p)
            : processor (p) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    private:
        TarnelCompressorProcessor& processor;
    };

    // Polls the latency the audio thread publishes and reports it from the message thread.
    class LatencyPoll : public juce::Timer
    {
    public:
        explicit LatencyPoll (TarnelCompressorProcessor& p)
            : processor (p) {}
        ~LatencyPoll() override { stopTimer(); }
        void timerCallback() override { processor.reportPendingLatency(); }

    private:
        TarnelCompressorProcessor& processor;
    };

    // Tells the host a new latency and keeps the audio path's copy. Message thread.
    void setReportedLatency (int samples);

    // Parameter dispatch: the tree's listener and the audio thread's calls into the part.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void cacheParameterPointers();
    void applyPendingChanges();
    void pushAllParameters();
    void smoothAndPushParameters (int numSamples);

    // Audio path, in the order processBlock runs its stages.
    // The block's working channels: the main pair (processed in place) and the side chain
    // (null when there is none).
    struct BlockChannels
    {
        float* left = nullptr;
        float* right = nullptr;
        const float* sideLeft = nullptr;
        const float* sideRight = nullptr;
        // Whether the input's pair magnitudes are stored (inputMagnitude), and its peaks.
        bool magnitudesStored = false;
        float peakLeft = 0.0f, peakRight = 0.0f;
        // Whether the input's terms for the slots' statistics are stored as well (inputTerms).
        bool termsStored = false;
    };
    void armBypassFades();
    bool isHostBypassOn() const noexcept;
    void publishChainLatency() noexcept;
    BlockChannels prepareBlockChannels (juce::AudioBuffer<float>& buffer, bool monoIn, juce::AudioBuffer<float>& output, int n) noexcept;
    // Returns whether it took the output's peaks (outputPeaks) in its metering scan.
    bool runSubBlocks (const BlockChannels& io, int n, bool applying, bool magnitudesValid, bool muted,
                       blocklevels::ChannelPeaks& outputPeaks) noexcept;
    // Returns whether it changed the block.
    bool fadeReturnFromBypass (float* left, float* right, int n) noexcept;
    // The step of every bypass fade per sample (a 150 ms raised-cosine fade).
    double bypassFadeStep() const noexcept;
    void updateMeters (const float* left, const float* right, bool magnitudesValid, bool muted, int start, int length) noexcept;
    // The focused circuit's reductions after a sub-block of length samples (0 while muted);
    // ownRails: whether its rails read reductions of their own (CompressorSlot::currentHasOwnRails).
    MeterRails::SubBlockReading readMeters (const ICompressorCircuit* focused, bool ownRails, bool muted, int length) const noexcept;
    double meterRate() const noexcept;
    ICompressorCircuit* focusedCircuit() const noexcept;
    // One-pole factors for a sub-block of n samples: the 35 ms parameter and section-gain glide
    // and the 30 ms fall of the gain-reduction rails; tabled by prepareToPlay for every sub-block
    // length, so the audio path computes no exponential for them.
    double glideFactor (int n) const noexcept
    {
        return n >= 0 && n <= maxSubBlock && currentSampleRate > 0.0 ? glideTable[(size_t) n] : untabledGlideFactor (n);
    }
    double railFallFactor (int n) const noexcept
    {
        return n >= 0 && n <= maxSubBlock && currentSampleRate > 0.0 ? railFallTable[(size_t) n] : untabledRailFallFactor (n);
    }
    // The same factors worked out for a length beyond the tables (or before prepareToPlay).
    double untabledGlideFactor (int n) const noexcept;
    double untabledRailFallFactor (int n) const noexcept;
    float rawValue (const std::atomic<float>* p, float fallback) const noexcept { return rawParameterValue (p, fallback); }
    void registerSlotListeners (bool add);

    std::vector<std::unique_ptr<CompressorSlot>> slots;
    std::shared_ptr<tnl::upd::UpdateChecker> updateChecker;
    std::unique_ptr<ControllerLink> bridge;
    UndoListener undoListener { *this };

    // The host bypass's raw value (null when the tree lacks it).
    std::atomic<float>* bypassValue = nullptr;

    // The per-slot controls from the tree to the slots.
    SlotParameterDispatch dispatch { parameters, slots };
    // Chain size, lanes, sections and the chain's latency.
    ChainRouter router { slots };

    // Depth of the bulk-apply bracket (getApplyCounter); the audio thread holds back
    // per-parameter handling while it is above 0.
    std::atomic<int> applyCounter { 0 };
    // Block processing.
    double currentSampleRate = 0.0;
    int preparedBlockSize = 0;
    DryInputHistory dryInput;
    HostBypassFader hostBypassFader;
    bool fadesNeedArming = true;
    bool renderingForBypass = false;
    // Whether the block scans take AVX2's eight-sample form (the processor has it; the same values).
    bool wideScans = false;
    juce::AudioBuffer<float> bypassScratch;
    std::vector<float> monoRightScratch;
    std::array<std::vector<float>, 2> sidechainCopy;
    std::vector<float> inputMagnitude;
    // The block input's (l * l + r * r) * 0.5 per sample, as the first slot's statistics take it.
    std::vector<double> inputTerms;
    PeakMeters peakMeters { { inputPeak, outputPeak, inputPeakMax, outputPeakMax, gainReductionMax, meterReadingMax, activity } };
    MeterRails meterRails { { railA, railB, railMarkerA, railMarkerB, levelHistory, historyWriteIndex } };
    // One reading per sub-block of the block in progress (sized for the longest block).
    std::vector<MeterRails::SubBlockReading> subBlockReadings;
    uint32_t subBlockSeed = initialSubBlockSeed;
    static constexpr int maxSubBlock = 24;
    std::array<double, maxSubBlock + 1> glideTable {}, railFallTable {};
    int lastComputedLatency = -1;
    std::atomic<int> pendingLatency { 0 };
    std::atomic<int> reportedLatency { 0 };
    LatencyPoll latencyPoll { *this };

    // State, undo, compare and level compensation
    LevelCompensation levelCompensation { parameters, slots };
    UndoHistory undoHistory { [this] { return takeParameterSnapshot(); } };
    CompareSides compareSides;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelCompressorProcessor)
};
