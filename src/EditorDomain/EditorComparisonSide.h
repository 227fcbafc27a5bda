#pragma once

#include "EditorDomain/EditorDocumentID.h"

#include <optional>

namespace EditorDomain {

// One side of a comparison: its label, its whole text, the document holding it, and the document
// edits on this side are written to (absent when the side is read-only).
struct EditorComparisonSide {
    QString title;
    QString text;
    std::optional<EditorDocumentID> documentID;
    std::optional<EditorDocumentID> editableDocumentID;

    bool operator==(const EditorComparisonSide&) const = default;
};

QJsonValue toJson(const EditorComparisonSide& side);
EditorComparisonSide fromJson(const JsonNode& node, std::type_identity<EditorComparisonSide>);

} // namespace EditorDomain
