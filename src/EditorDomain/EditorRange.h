#pragma once

#include "EditorDomain/EditorPosition.h"

namespace EditorDomain {

// A span between two positions; the end is exclusive, and equal ends make an empty range.
struct EditorRange {
    EditorPosition start;
    EditorPosition end;

    EditorRange() = default;
    // Swaps the ends when the end orders before the start.
    EditorRange(EditorPosition start, EditorPosition end) : start(std::min(start, end)), end(std::max(start, end)) { }
    EditorRange(qint64 startLine, qint64 startColumn, qint64 endLine, qint64 endColumn)
        : EditorRange(EditorPosition(startLine, startColumn), EditorPosition(endLine, endColumn))
    {
    }

    bool isEmpty() const { return start == end; }
    bool operator==(const EditorRange&) const = default;
};

size_t qHash(const EditorRange& range, size_t seed = 0);

QJsonValue toJson(const EditorRange& range);
// Keeps the ends in the order the JSON gives them.
EditorRange fromJson(const JsonNode& node, std::type_identity<EditorRange>);

} // namespace EditorDomain
