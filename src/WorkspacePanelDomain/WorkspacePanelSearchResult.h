#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>

namespace WorkspacePanelDomain {

// One matching line; `id` identifies it within one result list.
struct WorkspacePanelSearchResult {
    QString id;
    QString path; // as shown in the panel
    qint64 line = 0; // from 1
    QString preview; // the line without its leading and trailing blanks

    bool operator==(const WorkspacePanelSearchResult&) const = default;

    // "id", "path", "line", "preview".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelSearchResult> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspacePanelDomain
