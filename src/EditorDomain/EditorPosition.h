#pragma once

#include "EditorDomain/JsonCoding.h"

#include <algorithm>
#include <compare>

namespace EditorDomain {

// A place in a document: line and column from 1, columns in UTF-16 code units. Column 1 is before
// a line's first character.
struct EditorPosition {
    qint64 line = 1;
    qint64 column = 1;

    EditorPosition() = default;
    // Raises each number below 1 to 1.
    EditorPosition(qint64 line, qint64 column) : line(std::max<qint64>(1, line)), column(std::max<qint64>(1, column)) { }

    // By line, then column.
    auto operator<=>(const EditorPosition&) const = default;
};

size_t qHash(const EditorPosition& position, size_t seed = 0);

QJsonValue toJson(const EditorPosition& position);
// Stores the numbers as they stand, without raising them.
EditorPosition fromJson(const JsonNode& node, std::type_identity<EditorPosition>);

} // namespace EditorDomain
