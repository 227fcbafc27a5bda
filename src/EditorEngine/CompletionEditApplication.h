#pragma once

#include "EditorEngine/CompletionItem.h"
#include "EditorEngine/TextBuffer.h"
#include "EditorEngine/TextEditResult.h"

#include <QList>

#include <optional>

namespace EditorEngine {

// The word around an offset that an accepted proposal replaces, and the part of it before the
// offset that the list filters with. A word is a run of ASCII letters, digits, "_" and "$".
struct CompletionReplacementContext {
    EditorRange replacementRange;
    EditorRange queryRange;
    QString query;

    CompletionReplacementContext(const TextBuffer& buffer, qint64 offset);
    CompletionReplacementContext(const TextBuffer& buffer, const EditorPosition& position);

    bool operator==(const CompletionReplacementContext&) const = default;
};

namespace CompletionInsertion {

EditorRange replacementRange(const TextBuffer& buffer, const EditorPosition& position);
EditorRange replacementRange(const TextBuffer& buffer, qint64 offset);
// A snippet's placeholders flattened to their defaults and its tab stops dropped; choices,
// variables and escapes stay as written. Plain text is returned as it is.
QString insertText(const QString& text, InsertTextFormat format);
// The proposal's main edit (its own text edit, else the replacement range, else the word at the
// position) followed by its additional edits.
QList<TextEdit> edits(const CompletionItem& item, const TextBuffer& buffer, const EditorPosition& position,
    const std::optional<EditorRange>& replacementRange);

} // namespace CompletionInsertion

// An accepted proposal applied to a text: all its edits in one pass over the original text, and
// the caret after the main edit's text.
struct CompletionEditApplication {
    QList<TextEdit> edits;
    TextEditResult result;

    // None when two of the proposal's edits overlap; the caller leaves the text alone then.
    static std::optional<CompletionEditApplication> make(const CompletionItem& item, const TextBuffer& buffer,
        const EditorPosition& position, const std::optional<EditorRange>& replacementRange);

    bool operator==(const CompletionEditApplication&) const = default;
};

} // namespace EditorEngine
