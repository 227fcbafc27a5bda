#pragma once

#include "EditorDomain/EditorEditOperation.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace EditorEngine {

using EditorDomain::EditorEditKind;
using EditorDomain::EditorEditOperation;

// The undo and redo history of one text, as a value. Runs of typing merge into one step while no
// pause between keystrokes exceeds the grouping interval; undo and redo hand back the operation
// to apply (marked silent, so recording it again is a no-op). Memory is bounded by trimming.
struct EditorUndoManager {
    QList<EditorEditOperation> undoStack; // oldest first
    QList<EditorEditOperation> redoStack;
    double groupingInterval = 0.7; // seconds

    bool canUndo() const { return !undoStack.isEmpty(); }
    bool canRedo() const { return !redoStack.isEmpty(); }

    // Adds an applied edit, merging typing into the newest step when allowed, and empties the
    // redo stack. Silent and empty operations are ignored.
    void record(const EditorEditOperation& operation);
    // The operation reverting the newest step, which moves to the redo stack stamped with the date.
    std::optional<EditorEditOperation> undo(const QDateTime& at);
    // The operation repeating the newest undone step, which moves back to the undo stack.
    std::optional<EditorEditOperation> redo(const QDateTime& at);
    // Drops the redo stack and then the oldest steps until the stored text fits the budget.
    void trim(qint64 byteBudget);

    // UTF-8 bytes of every replaced and inserted text in both stacks.
    qint64 storedTextByteCount() const { return textByteCount(undoStack) + textByteCount(redoStack); }
    static qint64 textByteCount(const QList<EditorEditOperation>& operations);
    static bool canCoalesce(const EditorEditOperation& previous, const EditorEditOperation& next, double groupingInterval);
    // A line break (LF, VT, FF, CR, NEL, LS, PS) in the replaced or inserted text.
    static bool containsLineBreak(const EditorEditOperation& operation);

    bool operator==(const EditorUndoManager&) const = default;
};

} // namespace EditorEngine
