#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "GitDomain/GitChangeStatus.h"

#include <QJsonObject>
#include <QString>

namespace WorkspacePanelDomain {

// The source-control mark of one item.
struct WorkspacePanelGitDecoration {
    QString badge; // the status's badge letter
    GitDomain::GitChangeStatus status = GitDomain::GitChangeStatus::modified;
    bool containsChanges = false; // changed items inside; the row does not draw it

    bool operator==(const WorkspacePanelGitDecoration&) const = default;

    // "badge", "status" (git's status letter), "containsChanges".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelGitDecoration> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspacePanelDomain
