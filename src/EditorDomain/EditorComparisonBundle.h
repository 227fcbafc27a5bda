#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

namespace EditorDomain {

// Several comparisons shown together, one per file in display order.
struct EditorComparisonBundle {
    QString id;
    QString title;
    std::vector<EditorComparisonDocument> documents;

    bool operator==(const EditorComparisonBundle&) const = default;
};

QJsonValue toJson(const EditorComparisonBundle& bundle);
EditorComparisonBundle fromJson(const JsonNode& node, std::type_identity<EditorComparisonBundle>);

} // namespace EditorDomain
