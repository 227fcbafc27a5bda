#pragma once

#include "EditorDomain/TextEdit.h"

#include <QList>
#include <QString>

#include <optional>

namespace EditorEngine {

// What a proposal is; sources map their own kind numbers onto these.
enum class CompletionItemKind {
    text,
    method,
    function,
    constructor,
    field,
    variable,
    classKind,
    interface,
    module,
    property,
    unit,
    value,
    enumKind,
    keyword,
    snippet,
    color,
    file,
    reference,
    folder,
    enumMember,
    constant,
    structKind,
    event,
    operatorKind,
    typeParameter,
};

// How the insert text and the text edit's replacement are read.
enum class InsertTextFormat { plainText, snippet };

// One completion proposal, identified by `id` within one answer.
struct CompletionItem {
    QString id;
    QString label;
    std::optional<QString> detail;
    std::optional<QString> documentation;
    CompletionItemKind kind = CompletionItemKind::text;
    // Inserted when there is no text edit.
    QString insertText;
    // Matched against the query besides the label.
    std::optional<QString> filterText;
    InsertTextFormat insertTextFormat = InsertTextFormat::plainText;
    // The exact range and replacement; overrides the insert text and the replacement range.
    std::optional<EditorDomain::TextEdit> textEdit;
    // Applied with the proposal (an import, say).
    QList<EditorDomain::TextEdit> additionalTextEdits;

    bool operator==(const CompletionItem&) const = default;
};

} // namespace EditorEngine
