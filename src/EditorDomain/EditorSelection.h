#pragma once

#include "DomainCoding/JsonWriter.h"
#include "DomainCoding/KeyedDecoder.h"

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

    // Stores the numbers as they stand.
    static DomainCoding::Decoded<EditorSelection> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};


QJsonValue toJson(const EditorSelection& selection);
void writeJson(DomainCoding::JsonWriter& writer, const EditorSelection& selection);

} // namespace EditorDomain
