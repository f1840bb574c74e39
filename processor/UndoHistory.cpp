/*
 * Compares snapshots from either side of an outermost transaction and keeps differing pairs as
 * steps that move between two stacks.
 */
#include "UndoHistory.h"

#include <utility>

UndoHistory::UndoHistory (std::function<Snapshot()> snapshotReader)
    : takeSnapshot (std::move (snapshotReader)) {}

void UndoHistory::beginTransaction()
{
    if (applyingSnapshot)
        return;
    // Only depth 0 to 1 reads the parameters, so a nested begin keeps the outer before-state.
    if (transactionDepth++ == 0)
        transactionBefore = takeSnapshot();
}

void UndoHistory::endTransaction()
{
    if (applyingSnapshot)
        return;
    if (transactionDepth <= 0)
    {
        transactionDepth = 0;
        return;
    }
    if (--transactionDepth > 0)
        return;

    auto after = takeSnapshot();
    // Returning here also leaves the redo stack intact.
    if (after == transactionBefore)
        return;

    undoStack.push_back ({ std::move (transactionBefore), std::move (after) });
    transactionBefore.clear();
    // A 101st step drops the oldest, at the front.
    if ((int) undoStack.size() > maxSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
}

const UndoHistory::Step* UndoHistory::stepBack()
{
    if (undoStack.empty())
        return nullptr;
    redoStack.push_back (std::move (undoStack.back()));
    undoStack.pop_back();
    // The pointer holds only until the redo stack next changes, by another step or a recorded
    // transaction.
    return &redoStack.back();
}

const UndoHistory::Step* UndoHistory::stepForward()
{
    if (redoStack.empty())
        return nullptr;
    undoStack.push_back (std::move (redoStack.back()));
    redoStack.pop_back();
    return &undoStack.back();
}
