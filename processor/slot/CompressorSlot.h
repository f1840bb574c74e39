#pragma once

// One slot of the processing chain. It owns one instance of every circuit model and runs the
// selected one on a stereo block in place, and around it everything the circuits share:
//  - switching circuits without a click and at constant latency: every circuit's output is
//    delayed to the largest latency of all nine, and after a switch the outgoing circuit keeps
//    playing alone for that many samples, then a 20 ms linear crossfade hands over;
//  - a 150 ms raised-cosine crossfade through a spare KV670 when that circuit's time constant
//    or stereo mode changes;
//  - the saturation stage, voiced per circuit and driven by the Character control;
//  - the output gain (delayed to stay aligned with the saturation stage) and automatic gain;
//  - guards: input that is not finite or beyond +60 dBFS counts as silence, and non-finite
//    output mutes the block and resets the slot;
//  - running level statistics of the input for the circuit-switch level estimate.
//
// Threads: everything runs on the audio thread, except construction and destruction and
// estimateSwitchDelta (message thread). The settings mirror, the statistics and the circuit
// index are relaxed atomics so the message thread reads each as one value. estimateSwitchDelta
// never touches the running circuits: it configures a private set of estimator instances.

#include "RelaxedAtomic.h"

#include "circuits/KV670/KV670.h"
#include "circuits/KVEL8/KVEL8.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/saturation/SaturationStage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CompressorSlot
{
public:
    // Input samples beyond this magnitude (+60 dBFS), like those that are not finite, reach the
    // slot as silence: no audio is that loud, and a detector that heard it would take seconds
    // to recover.
    static constexpr float maxInputMagnitude = 1000.0f;
    static constexpr int ringSize = 2048;         // alignment delay rings, samples
    static constexpr int outputGainRingSize = 64; // output-gain delay ring, samples
    // Hold bits of makeupGain and outputGain: their smoothed indices (SlotControls.h).
    static const uint32_t holdMakeupBit;
    static const uint32_t holdOutputBit;
    static constexpr int holdLapseSamples = 8192;

    CompressorSlot();
    ~CompressorSlot();
    CompressorSlot (const CompressorSlot&) = delete;
    CompressorSlot& operator= (const CompressorSlot&) = delete;

    // Sample rate (Hz) and largest block (samples): sizes every buffer and prepares all nine
    // circuits, the spare and the saturation stage. Not on the audio thread.
    void prepare (double newSampleRate, int newMaxBlockSize);
    // Clears the circuits, the saturation stage and the alignment rings and ends any fade;
    // keeps the settings, the statistics and the automatic gain.
    void reset() noexcept;
    // reset, and the saturation stage's dry delays as well: nothing of earlier audio remains.
    // For a slot that (re-)enters the chain.
    void resetForReentry() noexcept;
    // Makes circuit index (0..8, clamped) current and pushes every mirrored setting into it;
    // another circuit than the current one is reset and, once prepared, crossfaded in.
    void selectCircuit (int index) noexcept;
    // Starts the 150 ms fade through the spare KV670; call before handing the running KV670 a
    // new time constant or stereo mode. Does nothing unless KV670 is current and no fade runs.
    void startSnapshotCrossfade() noexcept;
    // Processes one stereo block of n samples in place; the side-chain buffers (either may be
    // null) go to the circuits unchanged.
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;
    // What the caller measured of the block it hands in, every sample finite and within the input
    // bound already: per sample (l * l + r * r) * 0.5 and the larger magnitude of l and r
    // (blocklevels::cleanStereoWithTerms). The statistics take them instead of a pass of their own.
    struct MeasuredInput
    {
        const double* terms = nullptr;
        const float* pairs = nullptr;
    };
    // process, with the input's measurements (null: none).
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples,
                  const MeasuredInput* measured) noexcept;

    // A stretch of consecutive sub-blocks in two parts, for a caller that runs them with nothing
    // touching the slot in between: each sub-block takes the input statistics and the running
    // circuit (processInputAndCircuit), then the stages after the circuit run once over the whole
    // stretch (processDelaysWhole). Allowed only while those stages just delay the audio: no
    // crossfade, the saturation stage idle, the output and automatic gains at unity and at rest.
    // A delay gives the same samples however its input is split, so the stretch comes out as
    // process would give it sub-block by sub-block, with the same state after it.
    bool mayProcessDelaysWhole() const noexcept;
    void processInputAndCircuit (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples,
                                 const MeasuredInput* measured) noexcept;
    void processDelaysWhole (float* left, float* right, int numSamples) noexcept;

    // Recomputes the linear output gain from outputGain, makeupGain, outComp and outCompRef
    // (dB mirrors) and returns it.
    double updateOutputGain() noexcept;
    // Automatic makeup (dB) that the given circuit would need with the slot's settings.
    double estimateAutoMakeup (const ICompressorCircuit& circuit) const noexcept;
    // Hands the Character amount to the saturation stage, or to KVEL8 while it takes the drive.
    void routeDrive() noexcept;
    // Message thread: the level change (dB, -24..24) expected from a switch to circuit index
    // (0..8, clamped) with the present settings and recent input level; 0 when there is nothing
    // to estimate.
    double estimateSwitchDelta (int index) noexcept;

    // Latency in samples: the largest circuit latency plus the saturation stage's (23 below
    // 60000 Hz, 7 at and above). It does not change when the circuit changes.
    int getLatency() const noexcept;
    int getMaxCircuitLatency() const noexcept { return maxCircuitLatency; }       // samples
    int getSaturationLatency() const noexcept { return saturation.getLatency(); } // samples

    // The running circuit; its meters and traits may be read from any thread.
    ICompressorCircuit& getCurrent() noexcept { return *current.get(); }
    const ICompressorCircuit& getCurrent() const noexcept { return *current.get(); }
    int getCurrentIndex() const noexcept { return currentIndex; }
    // Whether the running circuit's two rails read reductions of their own: KV670 (its sides) and
    // KVEL8 (its channels) have getGainReductionB and C of their own; every other circuit's rails
    // read its one reduction (the interface's default), so a reader may take getGainReduction once.
    bool currentHasOwnRails() const noexcept { return currentIndex == circuitKV670 || currentIndex == circuitKVEL8; }
    // The owned circuit of index 0..8 (clamped), current or not.
    ICompressorCircuit& getCircuit (int index) noexcept;
    const ICompressorCircuit& getCircuit (int index) const noexcept;
    KVEL8& getKVEL8() noexcept { return *kvel8; }
    SaturationStage& getSaturation() noexcept { return saturation; }
    const SaturationStage& getSaturation() const noexcept { return saturation; }

    bool isFading() const noexcept { return old != nullptr; }
    bool isSnapshotFading() const noexcept { return old != nullptr && snapshotFade; }
    double getFadePosition() const noexcept { return fadePosition; }
    double getSampleRate() const noexcept { return sampleRate; }             // Hz
    int getMaxBlockSize() const noexcept { return maxBlockSize; }            // samples
    double getMeanSquare1s() const noexcept { return meanSquare1s; }         // linear power
    double getPeak1s() const noexcept { return peak1s; }                     // linear
    double getOutputGainFactor() const noexcept { return outputGainFactor; } // linear
    double getAutoMakeupTarget() const noexcept { return autoMakeupTarget; } // dB
    double getAutoMakeupDb() const noexcept { return autoMakeupDb; }         // dB
    double getAutoGainFactor() const noexcept { return autoGainFactor; }     // linear

    // Linear factor on the outgoing circuit during a fade; the processor sets it at a circuit
    // switch from the pending gain below (audio thread only).
    double oldPathGain = 1.0;

    // Circuit-switch level compensation handover (message thread writes, audio thread takes).
    // holdMask: bits over the 13 smoothed values held still until the circuit change lands.
    std::atomic<uint32_t> holdMask { 0 };
    // Gain (dB) for the outgoing circuit at the next circuit switch.
    std::atomic<float> pendingOldPathDb { 0.0f };
    // Audio thread only: bits whose values jump to their targets at the next sub-block, and how
    // long the present hold has lasted.
    uint32_t releaseMask = 0;
    int holdSamples = 0;

    // Message thread: holds makeupGain and outputGain still for a coming circuit switch.
    void holdGainsForSwitch() noexcept { holdMask.fetch_or (holdMakeupBit | holdOutputBit); }
    // Audio thread, when a circuit change is applied and before selectCircuit: turns the hold
    // bits into release bits and takes the pending outgoing-circuit gain into oldPathGain.
    void takeSwitchCompensation() noexcept;
    // Audio thread, once per sub-block of n samples: returns the bits to hold still in this
    // sub-block (a hold lapses after more than 8192 samples) and, through releaseBits, the bits to
    // jump to their targets (taken, so each release acts once).
    uint32_t advanceHold (int numSamples, uint32_t& releaseBits) noexcept;

    // Hands a value of the per-slot control in row (SlotControls::rows) on: a changed time
    // constant or stereo mode first starts the snapshot crossfade; then the value goes, in the
    // type of the row's field, to the field, the row's setter of the current circuit and the
    // slot's own follow-up. The processor's follow-ups (all-buttons-in, the circuit) are its own.
    void applyControl (int row, double value) noexcept;

    // Settings mirror, in natural units, written through applyControl; selectCircuit pushes
    // them all.
    RelaxedAtomic<double> inputGain { 0.0 };   // dB
    RelaxedAtomic<double> outputGain { 0.0 };  // dB
    RelaxedAtomic<double> threshold { -20.0 }; // dB
    RelaxedAtomic<double> ratio { 4.0 };
    RelaxedAtomic<double> makeupGain { 0.0 }; // dB
    RelaxedAtomic<bool> levelCompensation { false };
    RelaxedAtomic<bool> outComp { false };
    RelaxedAtomic<bool> scOff { false };
    RelaxedAtomic<double> outCompRef { 0.0 }; // dB
    RelaxedAtomic<double> knee { 0.0 };       // 0..1
    RelaxedAtomic<double> attack { 10.0 };    // ms
    RelaxedAtomic<double> release { 100.0 };  // ms
    RelaxedAtomic<int> autoGain { 0 };        // 0 off, 1 "0 dB", 2 "-12 dB"
    RelaxedAtomic<bool> autoRelease { false };
    RelaxedAtomic<double> distortion { 0.0 }; // 0..1, the Character control
    RelaxedAtomic<int> el8Audio { 0 };        // 0..2
    RelaxedAtomic<double> mix { 1.0 };        // 0..1
    RelaxedAtomic<double> scHPF { 20.0 };     // Hz
    RelaxedAtomic<double> scLPF { 20000.0 };  // Hz
    RelaxedAtomic<bool> scListen { false };
    RelaxedAtomic<bool> scExternal { false };
    RelaxedAtomic<bool> optoMode { false };
    RelaxedAtomic<bool> allButtonsIn { false };
    RelaxedAtomic<int> timeConstant { 1 };      // 1..6
    RelaxedAtomic<int> stereoMode { 0 };        // 0..3
    RelaxedAtomic<int> arSelect { 2 };          // 0..2
    RelaxedAtomic<double> thresholdB { -30.0 }; // dB
    RelaxedAtomic<int> timeConstantB { 1 };     // 1..6
    RelaxedAtomic<double> makeupGainB { 0.0 };  // dB
    RelaxedAtomic<bool> ctrlLink { true };
    RelaxedAtomic<double> dcThreshold { 0.861 };  // 0..1
    RelaxedAtomic<double> dcThresholdB { 0.861 }; // 0..1

private:
    using CircuitSet = std::array<std::unique_ptr<ICompressorCircuit>, numCircuits>;

    static void createCircuits (CircuitSet& set, KV670** kv670Out, KVEL8** kvel8Out);
    // The full mirror push of a circuit switch, into any circuit of the given index.
    void pushSettings (ICompressorCircuit& circuit, bool allButtons) noexcept;
    bool ringsAllocated() const noexcept { return ! currentRingLeft.empty(); }
    void zeroRings() noexcept;
    // Fills the output-gain ring with one factor and starts it over.
    void fillOutputGainRing (float factor) noexcept;
    void clearNonFiniteState() noexcept;

    // The stages of process, in the order it runs them.
    static void silenceUnusableInput (float* left, float* right, int n) noexcept;
    // silenceUnusableInput, then the input statistics over the cleaned block.
    // With measurements, nothing needs cleaning and the statistics take those.
    void silenceAndTrackInput (float* left, float* right, int n, const MeasuredInput* measured) noexcept;
    void runCrossfadingCircuits (ICompressorCircuit& running, float* left, float* right, const float* sideLeft,
                                 const float* sideRight, int n) noexcept;
    void runCircuit (ICompressorCircuit& running, float* left, float* right, const float* sideLeft, const float* sideRight,
                     int n) noexcept;
    // The running circuit's output delayed to the largest circuit latency (part of runCircuit).
    void alignToLargestLatency (float* left, float* right, int n) noexcept;
    // Each returns whether it scaled any sample.
    bool applyOutputGain (float* left, float* right, int n) noexcept;
    bool applyAutomaticGain (ICompressorCircuit& running, float* left, float* right, int n) noexcept;
    void guardNonFiniteOutput (float* left, float* right, int n) noexcept;

    CircuitSet circuits;
    KV670* kv670 = nullptr; // circuits[circuitKV670]
    KVEL8* kvel8 = nullptr; // circuits[circuitKVEL8]
    std::unique_ptr<KV670> spare;
    SaturationStage saturation;

    // Message-thread copies of every model for estimateSwitchDelta; never prepared or run.
    CircuitSet estimators;
    KVEL8* estimatorKvel8 = nullptr;

    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    RelaxedAtomic<int> currentIndex { 0 };
    RelaxedAtomic<ICompressorCircuit*> current { nullptr }; // read by meters on other threads
    ICompressorCircuit* old = nullptr;
    double fadePosition = 1.0;
    double switchFadeStep = 0.0;
    double snapshotFadeStep = 0.0;
    bool snapshotFade = false;
    int maxCircuitLatency = 0;
    // Per circuit index: the delay that aligns its output to the largest circuit latency (at
    // most ringSize - 1; 0 or less: none), set by prepare.
    std::array<int, numCircuits> alignmentDelays {};

    std::vector<float> currentRingLeft, currentRingRight, oldRingLeft, oldRingRight;
    int ringWriteIndex = 0;
    // Whether processDelaysWhole's one pass runs eight samples at a time (the processor has AVX2;
    // the same values), set by prepare.
    bool wideDelays = false;
    std::vector<float> workLeft, workRight;

    RelaxedAtomic<double> meanSquare1s { 0.0 };
    RelaxedAtomic<double> peak1s { 0.0 };
    // The statistics' one-pole step for the last length read (0: none yet) at the present rate.
    int statisticsLength = 0;
    double statisticsStep = 0.0;
    // The step for each length up to 64 samples at the present rate, as sub-blocks vary.
    std::array<double, 65> statisticsSteps {};
    void fillStatisticsSteps() noexcept;

    double outputGainFactor = 1.0;
    std::array<float, outputGainRingSize> outputGainRing {};
    int outputGainRingIndex = 0;
    // The newest outputGainRun entries of the ring (at most all of them) hold outputGainRunValue.
    float outputGainRunValue = 1.0f;
    int outputGainRun = 0;

    double autoMakeupTarget = 0.0; // dB
    double autoMakeupDb = 0.0;     // dB
    double autoGainFactor = 1.0;
};

// The table of per-slot controls refers to the fields above.
#include "SlotControls.h"
