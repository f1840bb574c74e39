#pragma once

// The chain router: which slots run (the chain size), on which lane each runs, their bypass
// fades, the parallel sections' lanes with their sends, returns, delay alignment and mix, and
// the chain's latency across lanes. The processor owns the slots and hands the router a view
// on them; the router owns every buffer and delay line of the routing.
//
// Active slots 0 .. chainSize - 1 run in series when their lane is 0; a maximal run of slots
// with lanes 1..6 forms a parallel section. Bypassing a slot fades it over the processor's
// bypass fade without changing the chain's latency.

#include "processor/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class CompressorSlot;

class ChainRouter
{
public:
    static constexpr int numSlots = ParameterCounts::slots;
    static constexpr int numSections = ParameterCounts::sections;
    static constexpr int numLanes = ParameterCounts::lanes;

    using Slots = std::vector<std::unique_ptr<CompressorSlot>>;

    explicit ChainRouter (const Slots& chainSlots)
        : slots (chainSlots) {}

    // Takes the raw values of the chain size, the slots' bypass and lane and every section
    // control from the tree (null for an id the tree lacks).
    void cachePointers (juce::AudioProcessorValueTreeState& parameters);

    // Sizes the lanes (laneLength samples) and the fade scratch (scratchLength samples), clears
    // every delay line and lets each slot enter the chain from clean state. Not on the audio thread.
    void prepare (int laneLength, int scratchLength);
    // Clears the delay lines and takes the section gains afresh on the next sub-block.
    void reset() noexcept;
    // Puts every slot's bypass fade at its end: 1 for a bypassed slot, 0 otherwise.
    void armSlotFades() noexcept;

    // Number of active slots, 1..10.
    int getChainSize() const noexcept;
    // Lane of a slot (0 = serial, 1..6), index limited to 0..9.
    int laneOf (int slotIndex) const noexcept;
    bool isSlotBypassed (int slotIndex) const noexcept;
    // Latency one slot contributes, in samples.
    int slotLatency (int slotIndex) const noexcept;
    // Latency of the whole chain: serial slots add up, a section adds its longest lane.
    int computeLatency() const noexcept;

    // Takes the chain size, the lanes and the slots' bypass switches for the block that follows;
    // its first sub-block lets every slot that (re-)enters the chain or changes its lane start
    // from clean state. Called once per block, before its first sub-block.
    void beginBlock() noexcept;
    // The chain's input for that block, all n samples, before its first sub-block: while the
    // first slot runs in series, not bypassed and not fading, its dry ring takes the block in one
    // write here instead of one write per sub-block. terms and pairs, when not null, are the
    // block's measurements for a slot (CompressorSlot::MeasuredInput, every sample finite and
    // within the slots' input bound): the first slot takes them while it runs in series.
    void takeBlockInput (const float* left, const float* right, int n, const double* terms = nullptr,
                         const float* pairs = nullptr) noexcept;

    // Runs the active chain in place over one sub-block of n samples. glide is the one-pole
    // factor of the section gains over the sub-block, fadeStep the bypass fades' step per sample.
    void process (float* left, float* right, const float* scLeft, const float* scRight, int n, double glide,
                  double fadeStep) noexcept;
    // Once the block's first sub-block has run: the chain's one slot while the chain is its first
    // slot alone, unbypassed and unfaded all block with its dry ring written by takeBlockInput
    // (null otherwise). For the rest of the block, process would only run that slot on each
    // sub-block with its measurements, so the caller may run it in place of process.
    CompressorSlot* soleSlot() const noexcept { return leadAlone && ! reentryPending ? slots[0].get() : nullptr; }

private:
    // The controls of a parallel section in the order their pointers and glided gains are kept:
    // Drive, Out, Dry, Return 1..6, Send 1..6.
    struct SectionControl
    {
        static constexpr int drive = 0, out = 1, dry = 2, firstReturn = 3;
        static constexpr int firstSend = firstReturn + numLanes, count = firstSend + numLanes;
    };
    static_assert (SectionControl::count == ParameterCounts::perSection, "one pointer and one glided gain per section control");

    // One parallel section's lanes over a sub-block, indexed by lane (0 is the dry lane): which
    // branch lanes its slots use, their bypass fades at the start and end of the sub-block, and
    // their latency. The section holds chain slots first .. end - 1.
    struct SectionLanes
    {
        int first = 0, end = 0;
        std::array<bool, numLanes + 1> used {};
        std::array<double, numLanes + 1> fadeStart {}, fadeEnd {};
        std::array<int, numLanes + 1> latency {};
    };

    struct StereoRing
    {
        std::vector<float> left, right;
        int writePosition = 0;

        void assign (int size);
        void clear() noexcept;
    };

    void resetEnteringSlots() noexcept;
    void processSerialSlot (int slotIndex, bool bypassed, float* left, float* right, const float* scLeft, const float* scRight,
                            int n, double fadeStep) noexcept;
    int processSection (int firstSlot, int chainSize, int sectionIndex, const std::array<int, numSlots>& lanes, float* left,
                        float* right, const float* scLeft, const float* scRight, int n, double glide, double fadeStep) noexcept;
    void glideSectionGains (int section, double glide) noexcept;
    void feedSectionLanes (const SectionLanes& lanes, int section, const float* left, const float* right, int n) noexcept;
    void runSectionSlots (SectionLanes& lanes, const std::array<int, numSlots>& laneOfSlot, const std::array<bool, numSlots>& bypassed,
                          const float* scLeft,
                          const float* scRight, int n, double fadeStep) noexcept;
    void alignSectionLanes (const SectionLanes& lanes, int section, int n) noexcept;
    void mixSectionLanes (const SectionLanes& lanes, int section, float* left, float* right, int n) noexcept;
    void finishSectionOutput (int section, float* left, float* right, int n) noexcept;
    float* laneLeft (int lane) noexcept;
    float* laneRight (int lane) noexcept;

    const Slots& slots;

    // Cached raw value pointers (null for an id the tree lacks).
    std::atomic<float>* chainSizeValue = nullptr;
    std::array<std::atomic<float>*, numSlots> slotBypassValue {}, slotLaneValue {};
    std::array<std::array<std::atomic<float>*, SectionControl::count>, numSections> sectionValue {};

    std::array<std::vector<float>, 2 * (numLanes + 1)> laneBuffers; // lanes 1..6 then dry, left and right
    std::array<std::array<StereoRing, numLanes + 1>, numSections> alignRings;
    std::array<std::array<double, SectionControl::count>, numSections> sectionGains {};
    bool sectionGainsPrimed = false;
    std::array<double, numSlots> slotBypassFade {};
    std::array<StereoRing, numSlots> slotDryRings;
    std::array<std::vector<float>, 2> slotScratch;
    std::array<bool, numSlots> slotWasActive {};
    std::array<int, numSlots> slotLastLane {};

    // The routing beginBlock took for the block in progress.
    int blockChainSize = 1;
    std::array<int, numSlots> blockLanes {};
    std::array<bool, numSlots> blockBypassed {};
    bool blockAllSerial = true;
    bool reentryPending = false;
    // Whether takeBlockInput wrote the first slot's dry ring for the block in progress, the
    // measurements it took for the first slot (null: none) and where the next sub-block starts.
    bool leadInputTaken = false;
    // Whether the chain is that first slot alone (it takes every sub-block of the block).
    bool leadAlone = false;
    const double* leadTerms = nullptr;
    const float* leadPairs = nullptr;
    int leadPosition = 0;
};
