#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>

namespace WorkspaceIndexingDomain {

// Where a symbol was found: its file, and a 1-based line and column.
struct WorkspaceSymbolLocation {
    QString absolutePath;
    QString relativePath;
    qint64 line = 1;
    qint64 column = 1;

    WorkspaceSymbolLocation() = default;
    // A line or column below 1 becomes 1.
    WorkspaceSymbolLocation(QString absolutePath, QString relativePath, qint64 line, qint64 column);

    bool operator==(const WorkspaceSymbolLocation&) const = default;

    // Keys "absolutePath", "relativePath", "line", "column".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceSymbolLocation> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const WorkspaceSymbolLocation& location, size_t seed = 0);

} // namespace WorkspaceIndexingDomain
