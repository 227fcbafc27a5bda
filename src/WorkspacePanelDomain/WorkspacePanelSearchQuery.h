#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>

namespace WorkspacePanelDomain {

// One text search as the user asked for it.
struct WorkspacePanelSearchQuery {
    QString text;
    bool isCaseSensitive = false;

    bool operator==(const WorkspacePanelSearchQuery&) const = default;

    // "text", "isCaseSensitive".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelSearchQuery> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspacePanelDomain
