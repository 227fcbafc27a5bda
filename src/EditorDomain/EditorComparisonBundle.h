#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

namespace EditorDomain {

// Several comparisons shown together, one per file in display order.
struct EditorComparisonBundle {
    QString id;
    QString title;
    std::vector<EditorComparisonDocument> documents;

    bool operator==(const EditorComparisonBundle&) const = default;
    // Sent before its documents are loaded: none yet, and a title that says so.
    bool isLoading() const { return documents.empty() && title.endsWith(QStringLiteral("Loading\u2026")); }

    static DomainCoding::Decoded<EditorComparisonBundle> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

QJsonValue toJson(const EditorComparisonBundle& bundle);

} // namespace EditorDomain
