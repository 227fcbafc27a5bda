#pragma once

#include "WorkspaceIndexingDomain/WorkspaceID.h"

#include <QJsonObject>

namespace WorkspaceIndexingDomain {

// One root folder to index.
struct WorkspaceDescriptor {
    WorkspaceID id;
    QString displayName; // the application uses the folder's last component
    QString rootPath;    // absolute; the application standardizes it

    bool operator==(const WorkspaceDescriptor&) const = default;

    // Keys "id", "displayName", "rootPath".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceDescriptor> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspaceIndexingDomain
