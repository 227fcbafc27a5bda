/*
 * Stores edits as replaced and inserted text, so a step can be reverted or repeated without a copy
 * of the whole text. record grows the undo stack or extends its newest step, and undo and redo
 * move a step between the stacks and return what the caller has to apply. What they return is
 * silent, so passing it back to record leaves both stacks alone.
 */
#include "EditorEngine/EditorUndoManager.h"

#include "EditorEngine/TextMeasures.h"

namespace EditorEngine {

namespace {

bool isBreakUnit(char16_t u)
{
    // Each of these is a grapheme of its own (CR LF being one that starts with CR), so testing
    // units is testing each grapheme's first scalar.
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool holdsLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isBreakUnit(c.unicode()); });
}

qint64 operationBytes(const EditorEditOperation& operation)
{
    return utf8Length(operation.replacedText) + utf8Length(operation.insertedText);
}

} // namespace

qint64 EditorUndoManager::textByteCount(const QList<EditorEditOperation>& operations)
{
    qint64 total = 0;
    for (const EditorEditOperation& operation : operations)
        total += operationBytes(operation);
    return total;
}

bool EditorUndoManager::containsLineBreak(const EditorEditOperation& operation)
{
    return holdsLineBreak(operation.replacedText) || holdsLineBreak(operation.insertedText);
}

bool EditorUndoManager::canCoalesce(const EditorEditOperation& previous, const EditorEditOperation& next, double groupingInterval)
{
    if (previous.kind != EditorEditKind::typing || next.kind != EditorEditKind::typing)
        return false;
    const double pause = double(previous.timestamp.msecsTo(next.timestamp)) / 1000.0;
    // The limit itself still joins: with 0.7 seconds, a pause of 700 ms merges and one of 701 ms
    // starts a new step.
    if (pause > groupingInterval)
        return false;
    // The first keystroke may have typed over a selection: what follows it joins that step, so
    // one undo brings the selected text back.
    if (!next.replacedText.isEmpty() || next.insertedText.isEmpty())
        return false;
    if (containsLineBreak(previous) || containsLineBreak(next))
        return false;
    // The new text must continue exactly where the last ended: after "ab" inserted at 5, the next
    // insertion must be at 7. The selections must match too, so typing after the caret has moved
    // elsewhere starts a new step.
    const auto inserted = previous.insertedRange();
    return inserted.location + inserted.length == next.replacedRange.location && previous.afterSelection == next.beforeSelection;
}

void EditorUndoManager::record(const EditorEditOperation& operation)
{
    // This return comes before the redo stack is cleared. Otherwise recording an applied undo
    // would wipe the step just made available for redo.
    if (operation.kind == EditorEditKind::silent)
        return;
    if (operation.replacedText.isEmpty() && operation.insertedText.isEmpty())
        return;
    if (!undoStack.isEmpty() && canCoalesce(undoStack.last(), operation, groupingInterval)) {
        // The replaced text and the selection before the run stay those of the first keystroke.
        // The timestamp moves on, so the interval limits the pause between keystrokes, not the
        // length of the run.
        EditorEditOperation& last = undoStack.last();
        last.insertedText += operation.insertedText;
        last.afterSelection = operation.afterSelection;
        last.timestamp = operation.timestamp;
    } else {
        undoStack.append(operation);
    }
    redoStack.clear();
}

std::optional<EditorEditOperation> EditorUndoManager::undo(const QDateTime& at)
{
    if (undoStack.isEmpty())
        return std::nullopt;
    EditorEditOperation entry = undoStack.takeLast();
    entry.timestamp = at;
    redoStack.append(entry);
    // The inverse swaps both texts and both selections: a step that put "b" over "a" comes back as
    // one that puts "a" over "b".
    return EditorEditOperation { entry.insertedRange(), entry.insertedText, entry.replacedText, entry.afterSelection, entry.beforeSelection,
        EditorEditKind::silent, at };
}

std::optional<EditorEditOperation> EditorUndoManager::redo(const QDateTime& at)
{
    if (redoStack.isEmpty())
        return std::nullopt;
    EditorEditOperation entry = redoStack.takeLast();
    entry.timestamp = at;
    // The step is stored before the returned copy is made silent, so the history keeps its
    // original kind.
    undoStack.append(entry);
    entry.kind = EditorEditKind::silent;
    return entry;
}

void EditorUndoManager::trim(qint64 byteBudget)
{
    if (storedTextByteCount() <= byteBudget)
        return;
    redoStack.clear();
    qint64 undoBytes = textByteCount(undoStack);
    qsizetype drop = 0;
    // With steps of 40, 30 and 20 bytes and a budget of 50, dropping the oldest leaves 50 and the
    // loop stops. The newest step goes as well if it exceeds the budget alone.
    while (undoBytes > byteBudget && drop < undoStack.size())
        undoBytes -= operationBytes(undoStack[drop++]);
    undoStack.remove(0, drop);
}

} // namespace EditorEngine
