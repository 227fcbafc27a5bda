#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItemID.h"

#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace WorkspacePanelDomain {

// One root folder shown in the Files tab; its id becomes its item's id.
struct WorkspacePanelRootDescriptor {
    WorkspacePanelItemID id;
    QUrl url; // standardized: no "." or ".." components
    QString displayName;

    WorkspacePanelRootDescriptor() = default;
    // Without a display name the URL's last path component is taken, before standardizing.
    WorkspacePanelRootDescriptor(WorkspacePanelItemID id, const QUrl& url, std::optional<QString> displayName = std::nullopt);

    bool operator==(const WorkspacePanelRootDescriptor&) const = default;

    // "id", "url", "displayName".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelRootDescriptor> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const WorkspacePanelRootDescriptor& root, size_t seed = 0);

} // namespace WorkspacePanelDomain
