// Parameter change dispatch and smoothing. The smoothed per-slot controls (SlotControls.h) glide
// toward their parameter values with 35 ms one-pole smoothing in every sub-block; the switched
// ones are marked in an atomic change mask by the listener (any thread) and applied once by the
// next block on the audio thread. Either way a value reaches the slot through applySlotControl.

#include "ParameterDispatch.h"

#include "processor/ParameterIds.h"
#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
constexpr int swCircuitType = SlotControls::switchIndexOf ("circuitType");
constexpr int swAllButtonsIn = SlotControls::switchIndexOf ("allButtonsIn");
constexpr int swScOff = SlotControls::switchIndexOf ("scOff");
constexpr int smRatio = SlotControls::smoothedIndexOf ("ratio");
// These indices are used directly as array subscripts, so an id missing from the control tables
// has to stop the build.
static_assert (swCircuitType >= 0 && swAllButtonsIn >= 0 && swScOff >= 0 && smRatio >= 0);

bool on (float v) noexcept { return v > 0.5f; }
} // namespace

SlotParameterDispatch::SlotParameterDispatch (juce::AudioProcessorValueTreeState& tree, std::vector<std::unique_ptr<CompressorSlot>>& slotList)
    : parameters (tree)
    , slots (slotList)
{
    // -1 matches neither 0 nor 1, so the first updateAllButtonsIn of each slot reaches the circuit
    // whatever the state is.
    allButtonsInState.fill (-1);
}

void SlotParameterDispatch::markChanged (const juce::String& parameterID)
{
    const auto found = switchIdMap.find (parameterID);
    if (found == switchIdMap.end())
    {
        // The value is stored before the listeners hear of it: the next smoothing step reads it.
        const auto smoothed = smoothedIdMap.find (parameterID);
        if (smoothed != smoothedIdMap.end())
        {
            // The slot's flag must be set before the shared one. smoothAndPush clears the shared
            // flag and then reads the slots' flags; in the reverse order it could clear the shared
            // flag, miss this slot and let later steps skip the new target.
            targetsMoved[(size_t) smoothed->second] = true;
            anyTargetsMoved = true;
        }
        return;
    }

    const auto [slot, bit] = found->second;
    // Only the fact of a change is recorded, so several changes before the next block collapse
    // into one bit and the value read at that time wins.
    changeMask[(size_t) slot].fetch_or (1u << bit);
}

// The index k is at once the subscript of the value pointers, the bit in the masks and the
// position in smoothedRows or switchRows, so these must keep the same order. Ids the tree lacks
// leave null pointers, which rawParameterValue reads as the fallback. All slots must exist by now,
// because their hold masks are taken by address.
void SlotParameterDispatch::cachePointers()
{
    constexpr auto smoothedIds = SlotControls::idsOf (SlotControls::smoothedRows);
    constexpr auto switchIds = SlotControls::idsOf (SlotControls::switchRows);

    smoothedIdMap.clear();
    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < numSmoothed; ++k)
        {
            const auto id = slotParameterId (smoothedIds[(size_t) k], s);
            smoothedValuePtr[(size_t) s][(size_t) k] = parameters.getRawParameterValue (id);
            smoothedIdMap[id] = s;
        }

    switchIdMap.clear();
    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < numSwitches; ++k)
        {
            const auto id = slotParameterId (switchIds[(size_t) k], s);
            switchValuePtr[(size_t) s][(size_t) k] = parameters.getRawParameterValue (id);
            switchIdMap[id] = { s, k };
        }

    for (int s = 0; s < numSlots; ++s)
    {
        circuitTypeValues[(size_t) s] = switchValuePtr[(size_t) s][swCircuitType];
        allButtonsInValue[(size_t) s] = switchValuePtr[(size_t) s][swAllButtonsIn];
        holdMasks[(size_t) s] = &slots[(size_t) s]->holdMask;
    }

    pointersCached = true;
}

void SlotParameterDispatch::clearPending() noexcept
{
    fullRefresh = false;
    for (auto& mask : changeMask)
        mask = 0;
}

bool SlotParameterDispatch::takeFullRefresh() noexcept
{
    if (! fullRefresh.exchange (false))
        return false;
    // Marks are dropped before the full push reads the values. A change marked earlier is covered
    // by that push, and one marked later keeps its bit for the next block.
    for (auto& mask : changeMask)
        mask = 0;
    return true;
}

void SlotParameterDispatch::applyMarkedSwitches()
{
    for (int s = 0; s < numSlots; ++s)
    {
        // The mask is taken and cleared before the values are read, so a switch moved meanwhile
        // sets its bit again and is applied once more in the next block.
        const uint32_t m = changeMask[(size_t) s].exchange (0);
        if (m == 0)
            continue;

        for (int k = 0; k < numSwitches; ++k)
            if ((m & (1u << k)) != 0)
                applyControl (s, SlotControls::switchRows[(size_t) k], (double) rawParameterValue (switchValuePtr[(size_t) s][(size_t) k], 0.0f));
    }
}

void SlotParameterDispatch::applyControl (int slotIndex, int row, double value)
{
    const int s = juce::jlimit (0, numSlots - 1, slotIndex);
    auto& slot = *slots[(size_t) s];
    const auto& control = SlotControls::rows[(size_t) row];

    // The circuit control never reaches slot.applyControl. The pending compensation is taken
    // before the new circuit is selected, and the remembered all-buttons state is forgotten
    // because it was sent to the previous circuit only. Clearing allSettled makes the next
    // smoothing step run, so it can pick up released gains.
    if (control.followUp == SlotFollowUp::circuit)
    {
        allSettled = false; // the switch may release held values
        slot.takeSwitchCompensation();
        slot.selectCircuit (circuitIndexFromPlain (value));
        allButtonsInState[(size_t) s] = -1;
        updateAllButtonsIn (s);
        return;
    }

    slot.applyControl (row, value);

    if (control.followUp == SlotFollowUp::allButtonsIn)
    {
        // The switch itself, or the ratio that engages it on the FET circuits.
        if (control.dispatch == SlotDispatch::switched)
            allButtonsInState[(size_t) s] = -1;
        updateAllButtonsIn (s);
    }
}

void SlotParameterDispatch::updateAllButtonsIn (int s)
{
    auto& slot = *slots[(size_t) s];

    bool fet = false;
    if (auto* p = circuitTypeValues[(size_t) s])
        fet = isFetCircuit (circuitIndexFromPlain (p->load()));

    // The ratio is the smoothed value, not the parameter: on a FET circuit a glide from 20 to 40
    // engages the mode once it passes 38.5, not when the parameter moves.
    const bool engaged = on (rawParameterValue (allButtonsInValue[(size_t) s], 0.0f))
                         || (fet && smoothedValues[(size_t) s][smRatio] >= 38.5);
    const int state = engaged ? 1 : 0;
    if (state == allButtonsInState[(size_t) s])
        return;

    allButtonsInState[(size_t) s] = state;
    slot.allButtonsIn = engaged;
    slot.getCurrent().setAllButtonsIn (engaged);
}

// The raw targets go straight to the slots here while smoothedValues keep their old contents.
// Clearing smoothersPrimed makes the next smoothAndPush copy the targets into them and push once
// more.
void SlotParameterDispatch::pushAll()
{
    smoothersPrimed = false;
    settled.fill (false);
    allSettled = false;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto switchValue = [this, s] (int k) { return rawParameterValue (switchValuePtr[(size_t) s][(size_t) k], 0.0f); };

        // The circuit first; the side-chain filters pushed before scOff itself read it.
        applyControl (s, SlotControls::switchRows[swCircuitType], switchValue (swCircuitType));
        slots[(size_t) s]->scOff = on (switchValue (swScOff));

        // k advances only on smoothed rows, which relies on smoothedValuePtr following the order
        // in which those rows appear in the full table.
        for (int k = 0, row = 0; row < SlotControls::numRows; ++row)
        {
            const auto& control = SlotControls::rows[(size_t) row];
            if (control.dispatch == SlotDispatch::smoothed)
                applyControl (s, row, (double) rawParameterValue (smoothedValuePtr[(size_t) s][(size_t) k++], 0.0f));
            else if (control.dispatch == SlotDispatch::switched && control.switchBit != swCircuitType)
                applyControl (s, row, (double) switchValue (control.switchBit));
        }
    }
}

void SlotParameterDispatch::smoothAndPush (int n, double glideFactor)
{
    const auto holdAsked = [this] {
        for (const auto& slot : slots)
            if (slot->holdMask.load() != 0)
                return true;
        return false;
    };
    if (smoothersPrimed && allSettled && ! anyTargetsMoved.load() && ! holdAsked())
    {
        // Every slot would be skipped below.
        maxPendingDistance = 0.0;
        return;
    }
    // Cleared before the slots' own flags are read: a target moved from now on is seen next time.
    anyTargetsMoved = false;

    const double f = smoothersPrimed ? glideFactor : 1.0;
    double dist = 0.0;

    for (int s = 0; s < numSlots; ++s)
    {
        auto& slot = *slots[(size_t) s];
        // A settled slot with no hold running (advanceHold would change nothing) stays as it is.
        if (smoothersPrimed && settled[(size_t) s] && ! targetsMoved[(size_t) s].load() && slot.releaseMask == 0
            && slot.holdSamples == 0 && slot.holdMask.load() == 0)
            continue;

        // The flag is cleared before the targets are read, so a target that moves during this step
        // marks the slot again for the next one.
        targetsMoved[(size_t) s].exchange (false);
        uint32_t release = 0;
        const uint32_t hold = slot.advanceHold (n, release);

        uint32_t pushMask = 0;
        auto& values = smoothedValues[(size_t) s];
        bool atTargets = hold == 0 && release == 0;

        for (int k = 0; k < numSmoothed; ++k)
        {
            const uint32_t bit = 1u << k;
            const double t = rawParameterValue (smoothedValuePtr[(size_t) s][(size_t) k], 0.0f);
            double& c = values[(size_t) k];

            // A held value stays where it is even if its parameter has moved, and its distance is
            // left out of the pending maximum.
            if ((hold & bit) != 0)
                continue;

            if ((release & bit) != 0 || ! std::isfinite (c))
            {
                // Released values jump; a non-finite value would stay non-finite under the
                // one-pole step, so it takes the target directly as well.
                c = t;
                pushMask |= bit;
                atTargets = false;
                continue;
            }

            const double distance = std::abs (t - c);
            dist = std::max (dist, distance);

            if (! smoothersPrimed)
            {
                c = t;
                pushMask |= bit;
            }
            else if (distance < std::max (std::abs (t), 1.0) * 0.0001)
            {
                // Close enough means within 0.01 % of the target, or 0.0001 for targets below 1 in
                // size: 0.1 for a target of 1000. Landing exactly on the target ends the endless
                // one-pole approach and lets the slot settle, with one last push.
                if (c != t)
                {
                    c = t;
                    pushMask |= bit;
                }
            }
            else
            {
                // With a factor of 0.25, a value at 0 heading for 10 goes to 2.5 and then to
                // 4.375.
                c += (t - c) * f;
                pushMask |= bit;
            }
            atTargets &= c == t && std::isfinite (c);
        }
        settled[(size_t) s] = atTargets;

        if (pushMask == 0)
            continue;

        // Pushing waits until all of the slot's values are updated, because applying one control
        // can read another: updateAllButtonsIn looks up the smoothed ratio.
        for (int k = 0; k < numSmoothed; ++k)
            if ((pushMask & (1u << k)) != 0)
                applyControl (s, SlotControls::smoothedRows[(size_t) k], values[(size_t) k]);
    }

    // Distances were measured before the step, so a value that has just landed still counts here
    // and the maximum falls to 0 one step later.
    maxPendingDistance = dist;
    smoothersPrimed = true;

    // Holds still running or just released keep the shortcut closed, since advanceHold has to go
    // on counting them. A new hold request is not stored here; the shortcuts read the hold masks
    // afresh each time.
    allSettled = true;
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = *slots[(size_t) s];
        allSettled = allSettled && settled[(size_t) s] && slot.releaseMask == 0 && slot.holdSamples == 0;
    }
}
