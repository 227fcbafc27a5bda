/*
 * Pairs two line numbers with equality, hashing and JSON; both start at 0, and nothing here orders
 * or limits them.
 */
#pragma once

#include "EditorDomain/JsonCoding.h"

namespace EditorDomain {

// A first and a last line.
struct EditorLineRange {
    qint64 start = 0;
    qint64 end = 0;

    bool operator==(const EditorLineRange&) const = default;
};

size_t qHash(const EditorLineRange& range, size_t seed = 0);

QJsonValue toJson(const EditorLineRange& range);
EditorLineRange fromJson(const JsonNode& node, std::type_identity<EditorLineRange>);

} // namespace EditorDomain
