#pragma once

#include "EditorDomain/JsonCoding.h"

#include <QStringList>

namespace EditorDomain {

// Lines of the other side drawn inside a projected text, immediately above line `anchorLine`
// (one more than the line count: after the last line).
struct EditorDeletionBlock {
    qint64 anchorLine = 1;
    QStringList lines;

    bool operator==(const EditorDeletionBlock&) const = default;
};

QJsonValue toJson(const EditorDeletionBlock& block);
EditorDeletionBlock fromJson(const JsonNode& node, std::type_identity<EditorDeletionBlock>);

} // namespace EditorDomain
