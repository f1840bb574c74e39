// The processor's own undo history and A/B compare, independent of the host's undo. An undo
// step is everything that changed between the outermost begin and end of a transaction, kept
// as two snapshots of every parameter's normalised value. Change gestures open transactions
// (TarnelCompressorProcessor::UndoListener), and bulk changes (A/B, slot reset, presets) open
// one around all of their changes while the audio thread holds back per-parameter handling.
// Everything here runs on the message thread; the history is an UndoHistory and the compare
// stores a CompareSides, both owned by the processor.
//
// Undo transactions, undo and redo, A/B compare and slot reset.
#include "TarnelCompressorProcessor.h"

#include "processor/ParameterIds.h"

#include <cmath>

namespace UndoTolerance
{
// Snapshot entries closer than this (normalised) are left alone when a snapshot is applied.
constexpr float snapshotApply = 1.0e-7f;
// Compare-store values closer than this (normalised) are left alone by an A/B switch.
constexpr float compareApply = 1.0e-6f;
// Defaults closer than this (normalised) are left alone by a slot reset.
constexpr float slotReset = 1.0e-7f;
} // namespace UndoTolerance

namespace
{
// Sets a parameter's normalised value inside a change gesture, with host notification.
void setInsideGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// Lowers the apply counter of a bulk change; the full refresh is requested before the counter
// drops, so no block can run the per-parameter path on a half-applied set.
void leaveApply (std::atomic<int>& applyCounter, std::atomic<bool>& fullRefreshFlag)
{
    const int depth = applyCounter.load();
    if (depth <= 1)
        fullRefreshFlag.store (true);
    if (depth > 0)
        applyCounter.store (depth - 1);
}
} // namespace

void TarnelCompressorProcessor::UndoListener::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting)
        processor.beginUndoTransaction();
    else
        processor.endUndoTransaction();
}

TarnelCompressorProcessor::ParameterSnapshot TarnelCompressorProcessor::takeParameterSnapshot() const
{
    const auto& all = getParameters();
    ParameterSnapshot snapshot;
    snapshot.reserve ((size_t) all.size());
    for (auto* p : all)
        snapshot.push_back (p->getValue());
    return snapshot;
}

void TarnelCompressorProcessor::beginUndoTransaction()
{
    undoHistory.beginTransaction();
}

void TarnelCompressorProcessor::endUndoTransaction()
{
    undoHistory.endTransaction();
}

void TarnelCompressorProcessor::undo()
{
    if (const auto* step = undoHistory.stepBack())
        applyParameterSnapshot (step->before);
}

void TarnelCompressorProcessor::redo()
{
    if (const auto* step = undoHistory.stepForward())
        applyParameterSnapshot (step->after);
}

void TarnelCompressorProcessor::applyParameterSnapshot (const ParameterSnapshot& snapshot)
{
    const auto& all = getParameters();
    if ((int) snapshot.size() != all.size())
        return;

    undoHistory.setApplyingSnapshot (true);
    applyCounter.fetch_add (1);

    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = all[i];
        const float target = snapshot[(size_t) i];
        if (std::isfinite (target) && std::abs (p->getValue() - target) > UndoTolerance::snapshotApply)
            setInsideGesture (*p, juce::jlimit (0.0f, 1.0f, target));
    }

    leaveApply (applyCounter, dispatch.fullRefreshFlag());
    undoHistory.setApplyingSnapshot (false);
}

void TarnelCompressorProcessor::beginBulkApply()
{
    beginUndoTransaction();
    applyCounter.fetch_add (1);
}

void TarnelCompressorProcessor::endBulkApply()
{
    leaveApply (applyCounter, dispatch.fullRefreshFlag());
    endUndoTransaction();
}

void TarnelCompressorProcessor::switchABSide (bool toB)
{
    if (toB == compareSides.isShowingSideB())
        return;

    const auto& target = compareSides.leaveFor (toB, parameters.copyState());

    beginBulkApply();
    for (const auto& child : target)
    {
        if (! child.hasType (juce::Identifier ("PARAM")))
            continue;
        const auto id = child.getProperty ("id").toString();
        if (id == "bypass")
            continue;
        auto* p = parameters.getParameter (id);
        if (p == nullptr || ! child.hasProperty ("value"))
            continue;

        const float natural = (float) child.getProperty ("value");
        if (! std::isfinite (natural))
            continue;
        const float normalised = juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (natural));
        if (std::abs (normalised - p->getValue()) > UndoTolerance::compareApply)
            setInsideGesture (*p, normalised);
    }
    endBulkApply();
    compareSides.show (toB);
}

void TarnelCompressorProcessor::resetSlotToDefaults (int slotIndex)
{
    const int s = juce::jlimit (0, numSlots - 1, slotIndex);

    beginBulkApply();
    for (const auto& base : slotParameterBaseIds())
    {
        auto* p = parameters.getParameter (slotParameterId (base, s));
        if (p == nullptr)
            continue;
        const float normalisedDefault = p->getDefaultValue();
        if (std::abs (normalisedDefault - p->getValue()) > UndoTolerance::slotReset)
            setInsideGesture (*p, normalisedDefault);
    }
    endBulkApply();
}
