#pragma once

#include "DomainCoding/KeyedDecoder.h"

namespace EditorDomain {

// A first and a last line.
struct EditorLineRange {
    qint64 start = 0;
    qint64 end = 0;

    bool operator==(const EditorLineRange&) const = default;

    static DomainCoding::Decoded<EditorLineRange> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

size_t qHash(const EditorLineRange& range, size_t seed = 0);

QJsonValue toJson(const EditorLineRange& range);

} // namespace EditorDomain
