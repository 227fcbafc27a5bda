#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

namespace WorkspaceIndexingDomain {

// The identity of one indexed root; the application uses the root's standardized path.
// JSON: the bare string.
struct WorkspaceID {
    QString rawValue;

    bool operator==(const WorkspaceID&) const = default;

    QJsonValue toJson() const { return rawValue; }
    static DomainCoding::Decoded<WorkspaceID> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

inline size_t qHash(const WorkspaceID& id, size_t seed = 0)
{
    return ::qHash(id.rawValue, seed);
}

} // namespace WorkspaceIndexingDomain
