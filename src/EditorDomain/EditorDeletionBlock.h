#pragma once

#include "DomainCoding/KeyedDecoder.h"

#include <QStringList>

namespace EditorDomain {

// Lines of the other side drawn inside a projected text, immediately above line `anchorLine`
// (one more than the line count: after the last line).
struct EditorDeletionBlock {
    qint64 anchorLine = 1;
    QStringList lines;

    bool operator==(const EditorDeletionBlock&) const = default;

    static DomainCoding::Decoded<EditorDeletionBlock> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

QJsonValue toJson(const EditorDeletionBlock& block);

} // namespace EditorDomain
