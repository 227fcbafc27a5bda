#pragma once

#include "GitInfrastructure/GitHubPR.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace Kavrello {

// One row of the worktrees panel's branch tree.
struct BranchNodeVM {
    QString branch;
    // The repository's main worktree folder, as git lists it.
    QUrl repoPath;
    QString repoName;
    // 0 for the trunk, the parent's depth + 1 below it, 1 for every row of a flat list.
    qint64 depth = 0;
    bool isTrunk = false;
    // Checked out in the main worktree.
    bool isCurrent = false;
    // A linked worktree's folder, or the main folder for the branch checked out there.
    std::optional<QUrl> worktreePath;
    // Checked out in a linked worktree.
    bool isWorktree = false;
    bool hasChildren = false;
    std::optional<QString> parentBranch;
    qint64 additions = 0;
    qint64 deletions = 0;
    bool diffLoaded = false;
    std::optional<QString> lockReason;
    std::optional<QDateTime> committerDate;
    std::optional<GitInfrastructure::GitHubPR> pr;

    // The selection id and collapse key: repository path, "|", branch.
    QString id() const { return repoPath.path() + u'|' + branch; }

    bool operator==(const BranchNodeVM&) const = default;
};

} // namespace Kavrello
