#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "GitDomain/GitChangeStatus.h"
#include "GitDomain/GitDiffHunk.h"

namespace GitDomain {

// One changed file of a diff; its identity is `path` (the new path of a rename).
struct GitDiffFile {
    QString path;
    std::optional<QString> oldPath;
    GitChangeStatus status = GitChangeStatus::modified;
    qint64 additions = 0;
    qint64 deletions = 0;
    QList<GitDiffHunk> hunks;
    bool isBinary = false;
    bool isCollapsedLarge = false; // too many changed lines to show: counts kept, no hunks

    const QString& id() const { return path; }

    bool operator==(const GitDiffFile&) const = default;
};

} // namespace GitDomain
