/*
    Edits of the chain's structure on the processor's parameters: the chain size and, per slot,
    the circuit, the slot bypass and the lane. The chain bar, the mixer panel and the controller
    call these; the chain itself is nothing but those parameters.

    Every parameter write runs inside its own change gesture, as the host and the controller
    expect. Each whole action (a move, a removal, a lane switch, an added slot) is also one
    undo transaction of the processor, so one undo takes the whole action back.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class TarnelCompressorProcessor;

namespace brovane::chain
{
constexpr int maxSlots = 10;
constexpr int maxLanes = 6;
// At most this many parallel slots: adding beyond it, or switching a longer chain to parallel,
// is refused.
constexpr int maxParallelSlots = 6;

// Chain size 1..10 (1 when the parameter is missing).
int chainSize (const TarnelCompressorProcessor& p);
// A slot's lane 0..6 (0: in series), from the plain slotLane value.
int laneOf (const TarnelCompressorProcessor& p, int slot);
// Whether any slot of the chain runs on a lane other than 0.
bool isParallel (const TarnelCompressorProcessor& p);
// The first of lanes 1..6 that no slot of the chain uses; 0 when all are used.
int lowestFreeLane (const TarnelCompressorProcessor& p);
// Circuit index 0..8 of a slot, plus 16 when the slot is bypassed.
int chipCode (const TarnelCompressorProcessor& p, int slot);
// Hash of the lanes of the chain's slots (h = h x 7 + lane).
std::int64_t laneHash (const TarnelCompressorProcessor& p);

// Moves slot a to position b by swapping neighbouring slots (all 35 per-slot values move).
void moveSlot (TarnelCompressorProcessor& p, int from, int to);
// Removes a slot: later slots move down one place and the chain shrinks by one. Returns the
// slot to select afterwards, or -1 when nothing was removed (no chainSize, or one slot left).
int removeSlot (TarnelCompressorProcessor& p, int slot);
// Parallel: slots 0..5 of the chain go to lanes 1..6, every other slot to lane 0.
// Series: all ten slots go to lane 0.
void setParallelLanes (TarnelCompressorProcessor& p, bool parallel);
// Adds a slot at the end, reset to its defaults, on the lowest free lane in a parallel chain.
// Returns its index, or -1 when refused (ten slots, or six in a parallel chain).
int addSlot (TarnelCompressorProcessor& p);
// Switches between series and parallel; false when refused (more than six slots to
// parallel). Returns whether the chain is parallel afterwards through nowParallel.
bool toggleLaneMode (TarnelCompressorProcessor& p, bool* nowParallel = nullptr);
// Flips a slot's bypass inside one change gesture.
void toggleSlotBypass (TarnelCompressorProcessor& p, int slot);

// Where the selected slot s ends up when slot a moves to position b.
int selectionAfterMove (int selected, int from, int to);
} // namespace brovane::chain
