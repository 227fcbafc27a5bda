#pragma once

#include "EditorDomain/JsonCoding.h"

#include <algorithm>

namespace EditorDomain {

// The one selection of an editor: a UTF-16 offset from 0 and a length; a caret has length 0.
// Users clamp it to the text before use.
struct EditorSelection {
    qint64 location = 0;
    qint64 length = 0;

    EditorSelection() = default;
    // Raises each number below 0 to 0.
    EditorSelection(qint64 location, qint64 length) : location(std::max<qint64>(0, location)), length(std::max<qint64>(0, length)) { }

    bool operator==(const EditorSelection&) const = default;
};

QJsonValue toJson(const EditorSelection& selection);
// Stores the numbers as they stand.
EditorSelection fromJson(const JsonNode& node, std::type_identity<EditorSelection>);

} // namespace EditorDomain
