#pragma once

// The base ids of the thirty-five per-slot host parameters, without JUCE and without the slot
// engine: what the id scheme forms every slot's ids from, so that a reader of ids (the
// command-line host) needs none of the circuits. The slot engine's control table
// (processor/slot/SlotControls.h) describes each of them and checks that it holds these ids in
// this order.

#include <array>

namespace SlotBaseIds
{
// In the order code visits every control of one slot.
inline constexpr std::array<const char*, 35> all {
    "circuitType",
    "inputGain",
    "threshold",
    "ratio",
    "makeupGain",
    "knee",
    "attack",
    "release",
    "autoGain",
    "autoRelease",
    "distortion",
    "mix",
    "outputGain",
    "scHPF",
    "scLPF",
    "scListen",
    "scExternal",
    "optoMode",
    "allButtonsIn",
    "timeConstant",
    "stereoMode",
    "el8Audio",
    "arSelect",
    "thresholdB",
    "timeConstantB",
    "makeupGainB",
    "ctrlLink",
    "outComp",
    "outCompRef",
    "scOff",
    "dcThreshold",
    "dcThresholdB",
    "slotRail",
    "slotLane",
    "slotBypass",
};

// The lane: the one per-slot control declared in a block of its own, outside the slot's block.
inline constexpr const char* lane = "slotLane";

// Per-slot parameters in a slot's block (all but the lane).
constexpr int numInBlock = (int) all.size() - 1;
} // namespace SlotBaseIds
