#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

namespace EditorDomain {

// Several comparisons shown together, one per file in display order.
struct EditorComparisonBundle {
    QString id;
    QString title;
    std::vector<EditorComparisonDocument> documents;

    bool operator==(const EditorComparisonBundle&) const = default;

    static DomainCoding::Decoded<EditorComparisonBundle> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

QJsonValue toJson(const EditorComparisonBundle& bundle);

} // namespace EditorDomain
