#pragma once

// Parameter dispatch and smoothing of the per-slot controls: the part of the processor that
// hands every smoothed and switched control of SlotControls.h from the parameter tree to the
// ten slots. The tree's listener marks switches in an atomic change mask (any thread); the
// audio thread applies the marks once per block, glides the smoothed values every sub-block,
// and pushes everything at a full refresh (after a state load or a bulk change).

#include "processor/ParameterIds.h"
#include "processor/slot/SlotControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// A parameter's raw value, or the fallback for an id the tree lacks.
inline float rawParameterValue (const std::atomic<float>* p, float fallback) noexcept { return p != nullptr ? p->load() : fallback; }

class SlotParameterDispatch
{
public:
    static constexpr int numSlots = ParameterCounts::slots;
    static constexpr int numSmoothed = SlotControls::numSmoothed;
    static constexpr int numSwitches = SlotControls::numSwitches;

    SlotParameterDispatch (juce::AudioProcessorValueTreeState& tree, std::vector<std::unique_ptr<CompressorSlot>>& slots);

    // Caches the raw value pointers of every slot's controls (message thread, before audio).
    void cachePointers();
    bool hasCachedPointers() const noexcept { return pointersCached; }

    // Any thread: marks the switched control with this id, if it is one, as changed, or the
    // slot of the smoothed control with this id as moving again.
    void markChanged (const juce::String& parameterId);
    // Any thread: the next block pushes every control instead of the marked ones.
    void requestFullRefresh() noexcept { fullRefresh.store (true); }
    // Drops any pending refresh and marks (prepare, before its own full push).
    void clearPending() noexcept;
    // Audio thread: takes a pending full refresh request (and drops the marks with it).
    bool takeFullRefresh() noexcept;
    // Audio thread: applies every marked switch once.
    void applyMarkedSwitches();
    // Audio thread: pushes every control of every slot, the circuit first; the smoothed values
    // jump to their targets at the next smoothAndPush.
    void pushAll();
    // Audio thread, every sub-block of n samples: glides the smoothed values by the factor and
    // pushes those that moved (all of them, unglided, after pushAll).
    void smoothAndPush (int n, double glideFactor);
    // Audio thread, in place of smoothAndPush: when every slot is settled, no target has moved
    // and no hold is asked for, does what smoothAndPush would (nothing but clearing the pending
    // distance) and returns true; otherwise returns false and changes nothing.
    bool skipSettledStep() noexcept
    {
        if (! (smoothersPrimed && allSettled) || anyTargetsMoved.load())
            return false;
        uint32_t held = 0;
        for (const auto* mask : holdMasks)
            held |= mask->load();
        if (held != 0)
            return false;
        maxPendingDistance = 0.0;
        return true;
    }
    // Hands a value of the per-slot control in row (SlotControls::rows) to the slot (0..9).
    void applyControl (int slot, int row, double value);

    double getSmoothedValue (int slot, int index) const noexcept { return smoothedValues[(size_t) slot][(size_t) index]; }
    // The largest distance of a smoothed value from its target in the last sub-block.
    double getMaxPendingDistance() const noexcept { return maxPendingDistance; }
    // The circuitType parameter of a slot, null for a tree without it.
    const std::atomic<float>* circuitTypeValue (int slot) const noexcept { return circuitTypeValues[(size_t) slot]; }

    // The atomics behind the marks and the refresh request, for tests.
    uint32_t pendingChangeMask (int slot) const noexcept { return changeMask[(size_t) juce::jlimit (0, numSlots - 1, slot)].load(); }
    bool isFullRefreshPending() const noexcept { return fullRefresh.load(); }
    void clearFullRefreshRequest() noexcept { fullRefresh.store (false); }
    std::atomic<bool>& fullRefreshFlag() noexcept { return fullRefresh; }

private:
    void updateAllButtonsIn (int slot);

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<CompressorSlot>>& slots;

    std::array<std::atomic<uint32_t>, numSlots> changeMask {};
    std::atomic<bool> fullRefresh { false };

    std::array<std::array<std::atomic<float>*, numSmoothed>, numSlots> smoothedValuePtr {};
    std::array<std::array<std::atomic<float>*, numSwitches>, numSlots> switchValuePtr {};
    std::array<std::atomic<float>*, numSlots> circuitTypeValues {}, allButtonsInValue {};
    // Every slot's hold request (cachePointers takes them; the slots outlive the dispatch's use).
    std::array<const std::atomic<uint32_t>*, numSlots> holdMasks {};
    std::unordered_map<juce::String, std::pair<int, int>> switchIdMap;
    bool pointersCached = false;

    std::array<std::array<double, numSmoothed>, numSlots> smoothedValues {};
    // A slot is settled once every smoothed value equals its target exactly (and is finite) with
    // nothing held or released. Until the listener reports a new target for it (targetsMoved) a
    // smoothing step would leave it untouched, so it is skipped.
    std::array<bool, numSlots> settled {};
    std::array<std::atomic<bool>, numSlots> targetsMoved {};
    // Whether any slot's targetsMoved may have been set since the last smoothing step, and
    // whether that step left every slot settled with no hold running or released: then, with no
    // hold asked for since, the next step has nothing to do and returns at once.
    std::atomic<bool> anyTargetsMoved { false };
    bool allSettled = false;
    std::unordered_map<juce::String, int> smoothedIdMap;
    bool smoothersPrimed = false;
    double maxPendingDistance = 0.0;
    std::array<int, numSlots> allButtonsInState {};
};
