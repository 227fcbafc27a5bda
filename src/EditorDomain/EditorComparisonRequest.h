#pragma once

#include "EditorDomain/JsonCoding.h"

namespace EditorDomain {

// What an editor surface asks its host to open: a comparison and the titles of its sides.
struct EditorComparisonRequest {
    QString id;
    QString title;
    QString leftTitle;
    QString rightTitle;

    bool operator==(const EditorComparisonRequest&) const = default;
};

size_t qHash(const EditorComparisonRequest& request, size_t seed = 0);

QJsonValue toJson(const EditorComparisonRequest& request);
EditorComparisonRequest fromJson(const JsonNode& node, std::type_identity<EditorComparisonRequest>);

} // namespace EditorDomain
