/*
 * Holds one open document's text, version, selection, mode and undo history, and keeps them in
 * step. Text edits arrive as positions, offsets, a whole new text, a recorded operation or a
 * transaction, and all end in commit(), which changes the buffer, raises the version, moves the
 * selection and records the operation. Each returns a description of the change, or nothing when
 * the text stayed the same. Undo and redo take the same path, marked as silent.
 */
#include "EditorEngine/EditorDocumentSession.h"

#include "EditorEngine/TextDiffBuilder.h"

namespace EditorEngine {

EditorEditKind EditorDocumentChangeSource::editKind() const
{
    // Commands and external changes share the semantic kind, so the undo history cannot tell them
    // apart by kind.
    switch (kind) {
    case Kind::typing:
        return EditorEditKind::typing;
    case Kind::silent:
        return EditorEditKind::silent;
    case Kind::command:
    case Kind::external:
        return EditorEditKind::semantic;
    }
    return EditorEditKind::semantic;
}

EditorDocumentSession::EditorDocumentSession(const EditorDomain::EditorDocumentDescriptor& document, const QString& text, qint64 version,
    const EditorSelection& selection, EditorMode mode, EditorUndoManager undoManager)
    : EditorDocumentSession(document, TextBuffer(text), version, selection, mode, std::move(undoManager))
{
}

// Whatever final-break setting the buffer arrives with, the session keeps it as startsLine, so its
// positions follow one rule. A negative version becomes 0, and the selection is clamped to the
// text.
EditorDocumentSession::EditorDocumentSession(const EditorDomain::EditorDocumentDescriptor& document, const TextBuffer& buffer, qint64 version,
    const EditorSelection& selection, EditorMode mode, EditorUndoManager undoManager)
    : document_(document)
    , buffer_(buffer.finalBreak() == TextBuffer::FinalBreak::startsLine ? buffer : buffer.withFinalBreak(TextBuffer::FinalBreak::startsLine))
    , version_(std::max<qint64>(version, 0))
    , selection_(EditorTransactionReducer::clamped(selection, buffer.utf16Length()))
    , mode_(mode)
    , undoManager_(std::move(undoManager))
{
}

void EditorDocumentSession::select(const EditorSelection& selection)
{
    // Clamps to the buffer as it is now, so a selection meant for the text after an edit must be
    // set after the buffer has changed.
    selection_ = EditorTransactionReducer::clamped(selection, buffer_.utf16Length());
}

EditorDocumentSession::Change EditorDocumentSession::commit(const TextEdit& edit, qint64 start, qint64 length, const std::optional<EditorSelection>& selection,
    const EditorDocumentChangeSource& source, const QDateTime& at)
{
    // Applied by offsets: an offset between a CR and its LF has no line and column of its own,
    // and undoing a CR typed before an LF must remove exactly that CR.
    const qint64 beforeLength = buffer_.utf16Length();
    const qint64 location = std::clamp<qint64>(start, 0, beforeLength);
    // The count is limited to what remains after the location: in a text of 10 units, start 8 with
    // length 5 replaces 2.
    const qint64 count = std::clamp<qint64>(length, 0, beforeLength - location);
    // The buffer hands back the text it removed, which serves both the reported change and the
    // undo record. The old length had to be read before this call.
    QString replaced = buffer_.replace(location, count, edit.replacement);
    const TextChange change { edit.range, std::move(replaced), edit.replacement, beforeLength, buffer_.utf16Length() };
    // Replacing text with the same text adds no version and no undo step, but a requested
    // selection still takes effect. The caller sees no change.
    if (change.replacedText == change.insertedText) {
        if (selection)
            select(*selection);
        return std::nullopt;
    }
    const qint64 beforeVersion = version_;
    version_ = beforeVersion + 1;
    // Copied before the selection moves, because the undo record needs both the old and the new
    // one.
    const EditorSelection beforeSelection = selection_;
    if (selection)
        select(*selection);
    else
        selection_ = EditorSelection(std::clamp<qint64>(location + edit.replacement.size(), 0, buffer_.utf16Length()), 0);
    // Edits made by undo and redo are recorded here as well; their silent kind is what sets them
    // apart from typing and semantic edits.
    undoManager_.record(
        EditorEditOperation { Utf16Range { location, count }, change.replacedText, change.insertedText, beforeSelection, selection_, source.editKind(), at });
    return EditorDocumentSessionChange { document_, beforeVersion, version_, edit, change, beforeSelection, selection_, source };
}

EditorDocumentSession::Change EditorDocumentSession::apply(const TextEdit& edit, const std::optional<EditorSelection>& selection,
    const EditorDocumentChangeSource& source, const QDateTime& at)
{
    const qint64 start = buffer_.offset(edit.range.start);
    const qint64 end = buffer_.offset(edit.range.end);
    // A range whose end comes before its start gets length 0 and acts as an insertion at its
    // start.
    return commit(edit, start, std::max<qint64>(end - start, 0), selection, source, at);
}

EditorDocumentSession::Change EditorDocumentSession::replaceOffsets(qint64 location, qint64 length, const QString& replacement,
    const std::optional<EditorSelection>& selection, const EditorDocumentChangeSource& source, const QDateTime& at)
{
    const qint64 start = buffer_.clampedOffset(location);
    const qint64 end = buffer_.clampedOffset(location + std::max<qint64>(length, 0));
    // The line and column range describes the text before the edit, so it must be computed before
    // commit() changes the buffer. It is for the report; the edit itself uses the offsets.
    const EditorRange range(buffer_.lineColumn(std::min(start, end)), buffer_.lineColumn(std::max(start, end)));
    return commit(TextEdit { range, replacement }, std::min(start, end), std::abs(end - start), selection, source, at);
}

EditorDocumentSession::Change EditorDocumentSession::replaceCharacters(const Utf16Range& range, const QString& replacement,
    const std::optional<EditorSelection>& selection, const EditorDocumentChangeSource& source, const QDateTime& at)
{
    return replaceOffsets(range.location, range.length, replacement, selection, source, at);
}

EditorDocumentSession::Change EditorDocumentSession::replaceText(const QString& text, const std::optional<EditorSelection>& selection,
    const EditorDocumentChangeSource& source, const QDateTime& at)
{
    // Only the differing part is replaced, so the change and the undo record hold that part
    // instead of the whole document. Equal texts can still move the selection.
    const auto diff = TextDiffBuilder::diff(buffer_, text);
    if (!diff) {
        if (selection)
            select(*selection);
        return std::nullopt;
    }
    return replaceOffsets(diff->range.location, diff->range.length, diff->replacement, selection, source, at);
}

EditorDocumentSession::Change EditorDocumentSession::apply(const EditorEditOperation& operation, const EditorDocumentChangeSource& source)
{
    // Restores the operation's own selection and passes on its timestamp instead of taking a new
    // one.
    return replaceOffsets(operation.replacedRange.location, operation.replacedRange.length, operation.insertedText, operation.afterSelection, source,
        operation.timestamp);
}

EditorDocumentSession::Change EditorDocumentSession::undo(const QDateTime& at)
{
    const auto operation = undoManager_.undo(at);
    if (!operation)
        return std::nullopt;
    // The operation is applied as it comes, its inserted text replacing its range, so the undo
    // manager has to return one already reversed. Redo works the same way with an operation that
    // goes forward.
    return apply(*operation, EditorDocumentChangeSource::silent());
}

EditorDocumentSession::Change EditorDocumentSession::redo(const QDateTime& at)
{
    const auto operation = undoManager_.redo(at);
    if (!operation)
        return std::nullopt;
    return apply(*operation, EditorDocumentChangeSource::silent());
}

QList<EditorDocumentSessionChange> EditorDocumentSession::apply(const EditorTransaction& transaction, const std::optional<QString>& pasteText, const QDateTime& at)
{
    using Action = EditorCommand::Action;
    QList<EditorDocumentSessionChange> changes;
    // Commands run in order, each on the state the previous one left, so one transaction can raise
    // the version several times. The result lists only those that changed the text.
    for (const EditorCommand& command : transaction.commands) {
        Change change;
        // Undo and redo are handled here because the history belongs to the session; the state
        // given to the reducer has only text, selection and mode.
        if (command == EditorCommand(Action::undo)) {
            change = undo(at);
        } else if (command == EditorCommand(Action::redo)) {
            change = redo(at);
        } else if (!EditorTransactionReducer::editsText(command)) {
            // Mode and selection commands need no copy of the text.
            const EditorState next = reducer_.reduce(EditorState { QString(), selection_, mode_ }, command, pasteText);
            mode_ = next.mode;
            // That state was reduced over an empty text, so its selection says nothing about the
            // real document. The target is taken from the command and clamped to the real buffer
            // by select().
            if (const auto* move = std::get_if<EditorCommand::MoveSelection>(&command.value))
                select(move->selection);
        } else {
            const EditorState next = reducer_.reduce(EditorState { buffer_.storage(), selection_, mode_ }, command, pasteText);
            mode_ = next.mode;
            // The reducer returns a complete new text, which replaceText narrows down to the part
            // that differs. The mode is already updated, so it changes even when the text does
            // not.
            change = replaceText(next.text, next.selection, EditorDocumentChangeSource::fromCommand(command), at);
        }
        if (change)
            changes.append(*change);
    }
    return changes;
}

} // namespace EditorEngine
