#pragma once

#include "EditorEngine/EditorUndoManager.h"

#include "EditorDomain/EditorCommand.h"
#include "EditorDomain/EditorMode.h"
#include "EditorDomain/EditorSelection.h"

#include <QString>

#include <optional>

namespace EditorEngine {

using EditorDomain::EditorCommand;
using EditorDomain::EditorMode;
using EditorDomain::EditorSelection;
using EditorDomain::EditorTransaction;

// The text, selection and mode a transaction acts on.
struct EditorState {
    QString text;
    EditorSelection selection;
    EditorMode mode = EditorMode::insert;

    bool operator==(const EditorState&) const = default;
};

// Carries out the line-oriented editing commands (delete, paste, open a line, set the mode,
// replace the text, move the selection) as a pure function. Commands that need more than text
// and selection (undo, completion, definitions, folding...) pass through without effect.
struct EditorTransactionReducer {
    // `pasteText` is what pasteAfter inserts; absent counts as empty.
    EditorState reduce(const EditorState& state, const EditorTransaction& transaction, const std::optional<QString>& pasteText = std::nullopt) const;
    EditorState reduce(const EditorState& state, const EditorCommand& command, const std::optional<QString>& pasteText = std::nullopt) const;

    // Whether the command can change the text.
    static bool editsText(const EditorCommand& command);
    // The selection limited to a text of the given length.
    static EditorSelection clamped(const EditorSelection& selection, qint64 length);

    bool operator==(const EditorTransactionReducer&) const = default;
};

// Holds one undo history beside the commands.
struct EditorCommandBus {
    EditorUndoManager undoManager;
};

} // namespace EditorEngine
