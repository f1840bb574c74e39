/*
 * Reads the chain from the processor's parameters and edits it by writing them back; no copy of
 * the chain is kept here. Plain values are read through clamped getters, while writes go out
 * normalised through writeNormalised. The editing functions read what they need to know about the
 * old chain before their first write, because each write changes what the getters return. Moves,
 * removals and lane switches hold a ScopedUndoTransaction, whereas addSlot brackets its writes
 * with the processor's bulk apply calls.
 */
#include "ChainEditing.h"

#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace brovane::chain
{
namespace
{
// One processor undo transaction for the lifetime of the guard.
class ScopedUndoTransaction
{
public:
    explicit ScopedUndoTransaction (TarnelCompressorProcessor& processor)
        : p (processor) { p.beginUndoTransaction(); }
    // Closing in the destructor ends the transaction on each way out of the scope. The guard holds
    // a reference, so the processor must outlive it.
    ~ScopedUndoTransaction() { p.endUndoTransaction(); }

private:
    TarnelCompressorProcessor& p;
    JUCE_DECLARE_NON_COPYABLE (ScopedUndoTransaction)
};

juce::RangedAudioParameter* parameter (const TarnelCompressorProcessor& p, const juce::String& id)
{
    return p.parameters.getParameter (id);
}

// Plain value of a parameter, or fallback when it is missing or not finite.
float plainValue (const TarnelCompressorProcessor& p, const juce::String& id, float fallback)
{
    if (const auto* raw = p.parameters.getRawParameterValue (id))
    {
        // A NaN or infinity must not reach the callers' std::lround, whose result would be
        // unspecified.
        const float v = raw->load();
        if (std::isfinite (v))
            return v;
    }
    return fallback;
}

void writeNormalised (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void swapSlots (TarnelCompressorProcessor& p, int a, int b)
{
    for (const auto& base : slotParameterBaseIds())
    {
        auto* first = parameter (p, slotParameterId (base, a));
        auto* second = parameter (p, slotParameterId (base, b));
        if (first == nullptr || second == nullptr)
            continue;
        // Both values are read before either write; otherwise the second slot would get its own
        // value back.
        const float va = first->getValue(), vb = second->getValue();
        writeNormalised (*first, vb);
        writeNormalised (*second, va);
    }
}

void writeLane (TarnelCompressorProcessor& p, int slot, int lane)
{
    if (auto* laneParameter = parameter (p, slotParameterId ("slotLane", slot)))
        writeNormalised (*laneParameter, (float) lane / (float) maxLanes);
}
} // namespace

int chainSize (const TarnelCompressorProcessor& p)
{
    return juce::jlimit (1, maxSlots, (int) std::lround (plainValue (p, "chainSize", 1.0f)));
}

int laneOf (const TarnelCompressorProcessor& p, int slot)
{
    return juce::jlimit (0, maxLanes, (int) std::lround (plainValue (p, slotParameterId ("slotLane", slot), 0.0f)));
}

// Looks at the chain's own slots only; a lane left on a slot past the end does not make the chain
// parallel.
bool isParallel (const TarnelCompressorProcessor& p)
{
    const int n = chainSize (p);
    for (int i = 0; i < n; ++i)
        if (laneOf (p, i) != 0)
            return true;
    return false;
}

int lowestFreeLane (const TarnelCompressorProcessor& p)
{
    bool used[maxLanes + 1] {};
    const int n = chainSize (p);
    for (int i = 0; i < n; ++i)
        used[laneOf (p, i)] = true;
    for (int lane = 1; lane <= maxLanes; ++lane)
        if (! used[lane])
            return lane;
    return 0;
}

int chipCode (const TarnelCompressorProcessor& p, int slot)
{
    const int circuit = circuitIndexFromPlain (plainValue (p, slotParameterId ("circuitType", slot), 0.0f));
    const bool bypassed = plainValue (p, slotParameterId ("slotBypass", slot), 0.0f) > 0.5f;
    // Circuit indices stay below 16, so the sum can be taken apart again: 19 is circuit 3,
    // bypassed.
    return circuit + (bypassed ? 16 : 0);
}

std::int64_t laneHash (const TarnelCompressorProcessor& p)
{
    std::int64_t h = 0;
    const int n = chainSize (p);
    for (int i = 0; i < n; ++i)
        h = h * 7 + laneOf (p, i);
    return h;
}

void moveSlot (TarnelCompressorProcessor& p, int from, int to)
{
    from = juce::jlimit (0, maxSlots - 1, from);
    to = juce::jlimit (0, maxSlots - 1, to);
    const ScopedUndoTransaction transaction (p);
    // At most one of the two loops runs. Moving 1 to 3 swaps 1 with 2, then 2 with 3, so A B C D
    // becomes A C D B and the slots between keep their order.
    for (; from < to; ++from)
        swapSlots (p, from, from + 1);
    for (; from > to; --from)
        swapSlots (p, from, from - 1);
}

int removeSlot (TarnelCompressorProcessor& p, int slot)
{
    auto* sizeParameter = parameter (p, "chainSize");
    const int n = chainSize (p);
    if (sizeParameter == nullptr || n < 2)
        return -1;

    const int a = juce::jlimit (0, n - 1, slot);
    const ScopedUndoTransaction transaction (p);
    // Going upwards, each slot is read before it is overwritten. Removing slot 1 of 4 copies 2 to
    // 1 and 3 to 2; removing the last copies nothing. The slot freed at the end keeps its values
    // until addSlot resets it.
    for (int i = a; i <= n - 2; ++i)
        for (const auto& base : slotParameterBaseIds())
        {
            auto* target = parameter (p, slotParameterId (base, i));
            auto* source = parameter (p, slotParameterId (base, i + 1));
            if (target != nullptr && source != nullptr)
                writeNormalised (*target, source->getValue());
        }
    writeNormalised (*sizeParameter, sizeParameter->convertTo0to1 ((float) (n - 1)));
    return juce::jmin (n - 2, a);
}

void setParallelLanes (TarnelCompressorProcessor& p, bool parallel)
{
    const int n = chainSize (p);
    const ScopedUndoTransaction transaction (p);
    // Slots past the end of the chain are written too, so no old lane waits there.
    for (int i = 0; i < maxSlots; ++i)
        writeLane (p, i, parallel && i < n && i < maxParallelSlots ? i + 1 : 0);
}

int addSlot (TarnelCompressorProcessor& p)
{
    auto* sizeParameter = parameter (p, "chainSize");
    const int n = chainSize (p);
    const bool parallel = isParallel (p);
    if (sizeParameter == nullptr || n > maxSlots - 1 || (parallel && n > maxParallelSlots - 1))
        return -1;

    // Taken before the chain grows, since the new slot would otherwise be counted with whatever
    // lane it still holds. At most five slots are in a parallel chain here, so one of the six
    // lanes is free.
    const int lane = parallel ? lowestFreeLane (p) : 0;
    p.beginBulkApply();
    writeNormalised (*sizeParameter, sizeParameter->convertTo0to1 ((float) (n + 1)));
    // The reset comes before the lane is written, so that the lane stands afterwards.
    p.resetSlotToDefaults (n);
    writeLane (p, n, lane);
    p.endBulkApply();
    return n;
}

bool toggleLaneMode (TarnelCompressorProcessor& p, bool* nowParallel)
{
    const bool parallel = isParallel (p);
    // Only the way to parallel can be refused; going back to series works at any length.
    if (! parallel && chainSize (p) > maxParallelSlots)
    {
        if (nowParallel != nullptr)
            *nowParallel = parallel;
        return false;
    }
    setParallelLanes (p, ! parallel);
    if (nowParallel != nullptr)
        *nowParallel = ! parallel;
    return true;
}

void toggleSlotBypass (TarnelCompressorProcessor& p, int slot)
{
    if (auto* bypass = parameter (p, slotParameterId ("slotBypass", juce::jlimit (0, maxSlots - 1, slot))))
        writeNormalised (*bypass, bypass->getValue() > 0.5f ? 0.0f : 1.0f);
}

// Has to follow moveSlot's shifting: after moving 1 to 3, a selection on 1 becomes 3, 2 becomes 1,
// and 0 stays.
int selectionAfterMove (int s, int a, int b)
{
    if (s == a)
        return b;
    if (a < s && s <= b)
        return s - 1;
    if (b <= s && s < a)
        return s + 1;
    return s;
}
} // namespace brovane::chain
