#pragma once

#include <optional>

#include <QString>

#include "GitDomain/GitChangeStatus.h"
#include "GitDomain/GitConflict.h"
#include "GitDomain/GitResourceGroup.h"

namespace GitDomain {

// One entry of the status list. A path staged and then edited again is listed twice, once per
// group, under two ids.
struct GitChangedResource {
    QString path;
    std::optional<QString> oldPath; // source of a rename or copy
    GitChangeStatus status = GitChangeStatus::modified;
    GitResourceGroup group = GitResourceGroup::changes;
    qint64 additions = 0;
    qint64 deletions = 0;
    std::optional<GitConflict> conflict;

    // The group's raw value, ":" and the path, unescaped.
    QString id() const { return rawValue(group) + u':' + path; }
    // Whether `id` is this resource's id, without building it: lists of thousands are searched
    // for one id on every key press.
    bool hasID(QStringView id) const
    {
        const QString name = rawValue(group);
        return id.size() == name.size() + 1 + path.size() && id.startsWith(name) && id[name.size()] == u':' && id.sliced(name.size() + 1) == path;
    }

    bool operator==(const GitChangedResource&) const = default;
};

} // namespace GitDomain
