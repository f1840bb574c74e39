#pragma once

// The processor's own undo history, independent of the host's undo: each step is everything
// that changed between the outermost begin and end of nested transactions, kept as two
// snapshots of every parameter's normalised value. Message thread only.

#include <functional>
#include <vector>

class UndoHistory
{
public:
    // Every parameter's normalised value (0..1), in host order.
    using Snapshot = std::vector<float>;
    struct Step
    {
        Snapshot before, after;
    };
    static constexpr int maxSteps = 100;

    // takeSnapshot reads the parameters as they are now.
    explicit UndoHistory (std::function<Snapshot()> takeSnapshot);

    // Nesting allowed; the outermost pair records one step when anything changed, and clears
    // the redo stack. Ignored while a snapshot is being applied.
    void beginTransaction();
    void endTransaction();

    // Moves the newest step to the other stack and returns it (still owned by the history), or
    // null on an empty stack. The caller applies its before (back) or after (forward) snapshot.
    const Step* stepBack();
    const Step* stepForward();

    int getNumUndoSteps() const noexcept { return (int) undoStack.size(); }
    int getNumRedoSteps() const noexcept { return (int) redoStack.size(); }

    // Brackets the application of a snapshot, during which transactions are ignored.
    void setApplyingSnapshot (bool applying) noexcept { applyingSnapshot = applying; }

private:
    std::function<Snapshot()> takeSnapshot;
    std::vector<Step> undoStack, redoStack;
    Snapshot transactionBefore;
    int transactionDepth = 0;
    bool applyingSnapshot = false;
};
