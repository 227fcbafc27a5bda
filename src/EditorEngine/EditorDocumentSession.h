#pragma once

#include "EditorEngine/EditorTransactionReducer.h"
#include "EditorEngine/EditorUndoManager.h"
#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorDocumentDescriptor.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace EditorEngine {

// Where a change came from; it decides how the undo history takes it.
struct EditorDocumentChangeSource {
    enum class Kind { command, typing, external, silent };
    Kind kind = Kind::typing;
    std::optional<EditorCommand> command; // with `command`

    static EditorDocumentChangeSource typing() { return { Kind::typing, std::nullopt }; }
    static EditorDocumentChangeSource external() { return { Kind::external, std::nullopt }; }
    static EditorDocumentChangeSource silent() { return { Kind::silent, std::nullopt }; }
    static EditorDocumentChangeSource fromCommand(EditorCommand command) { return { Kind::command, std::move(command) }; }

    // typing stays typing, silent stays silent, the others are semantic steps.
    EditorEditKind editKind() const;

    bool operator==(const EditorDocumentChangeSource&) const = default;
};

// One applied change that altered the text.
struct EditorDocumentSessionChange {
    EditorDomain::EditorDocumentDescriptor document;
    qint64 beforeVersion = 0;
    qint64 afterVersion = 0;
    TextEdit edit;
    TextChange textChange;
    EditorSelection beforeSelection;
    EditorSelection afterSelection;
    EditorDocumentChangeSource source;

    bool operator==(const EditorDocumentSessionChange&) const = default;
};

// One document being edited, as a value: its text snapshot, a version that grows by one per
// change of the text, the selection, the mode and the undo history. Every change goes through
// one core: the buffer is edited, the version rises, the selection moves, the undo history takes
// the operation and a change record says what happened. Inputs are clamped; nothing fails.
class EditorDocumentSession {
public:
    EditorDocumentSession(const EditorDomain::EditorDocumentDescriptor& document, const QString& text, qint64 version = 0,
        const EditorSelection& selection = {}, EditorMode mode = EditorMode::insert, EditorUndoManager undoManager = {});
    // Adopts a snapshot (a decoded file, say) as the text.
    EditorDocumentSession(const EditorDomain::EditorDocumentDescriptor& document, const TextBuffer& buffer, qint64 version = 0,
        const EditorSelection& selection = {}, EditorMode mode = EditorMode::insert, EditorUndoManager undoManager = {});

    const EditorDomain::EditorDocumentDescriptor& document() const { return document_; }
    void setDocument(const EditorDomain::EditorDocumentDescriptor& document) { document_ = document; }
    const TextBuffer& buffer() const { return buffer_; }
    qint64 version() const { return version_; }
    const EditorSelection& selection() const { return selection_; }
    EditorMode mode() const { return mode_; }
    const EditorUndoManager& undoManager() const { return undoManager_; }
    bool canUndo() const { return undoManager_.canUndo(); }
    bool canRedo() const { return undoManager_.canRedo(); }

    void select(const EditorSelection& selection);

    using Change = std::optional<EditorDocumentSessionChange>;
    // A line/column edit; the buffer takes it as given.
    Change apply(const TextEdit& edit, const std::optional<EditorSelection>& selection, const EditorDocumentChangeSource& source, const QDateTime& at);
    Change replaceCharacters(const Utf16Range& range, const QString& replacement, const std::optional<EditorSelection>& selection,
        const EditorDocumentChangeSource& source, const QDateTime& at);
    // A whole new text, applied and recorded as the one minimal replacement.
    Change replaceText(const QString& text, const std::optional<EditorSelection>& selection, const EditorDocumentChangeSource& source, const QDateTime& at);
    // Applies a recorded operation, keeping its timestamp; the selection goes to its afterSelection.
    Change apply(const EditorEditOperation& operation, const EditorDocumentChangeSource& source);
    Change undo(const QDateTime& at);
    Change redo(const QDateTime& at);
    // Runs the commands in order; one record per command that changed the text.
    QList<EditorDocumentSessionChange> apply(const EditorTransaction& transaction, const std::optional<QString>& pasteText, const QDateTime& at);
    void trimUndoHistory(qint64 byteBudget) { undoManager_.trim(byteBudget); }

private:
    Change commit(const TextEdit& edit, qint64 start, qint64 length, const std::optional<EditorSelection>& selection,
        const EditorDocumentChangeSource& source, const QDateTime& at);
    Change replaceOffsets(qint64 location, qint64 length, const QString& replacement, const std::optional<EditorSelection>& selection,
        const EditorDocumentChangeSource& source, const QDateTime& at);

    EditorDomain::EditorDocumentDescriptor document_;
    TextBuffer buffer_;
    qint64 version_ = 0;
    EditorSelection selection_;
    EditorMode mode_ = EditorMode::insert;
    EditorUndoManager undoManager_;
    EditorTransactionReducer reducer_;
};

} // namespace EditorEngine
