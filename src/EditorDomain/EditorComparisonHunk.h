#pragma once

#include "EditorDomain/EditorComparisonLine.h"
#include "EditorDomain/EditorLineRange.h"

#include <vector>

namespace EditorDomain {

// One changed region of a comparison, its lines in diff order.
struct EditorComparisonHunk {
    QString id;
    QString header; // as the producer gives it
    EditorLineRange oldRange;
    EditorLineRange newRange;
    std::vector<EditorComparisonLine> lines;

    bool operator==(const EditorComparisonHunk&) const = default;
};

QJsonValue toJson(const EditorComparisonHunk& hunk);
EditorComparisonHunk fromJson(const JsonNode& node, std::type_identity<EditorComparisonHunk>);

} // namespace EditorDomain
