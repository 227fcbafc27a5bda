#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "GitDomain/GitBranchNode.h"
#include "GitDomain/GitCommit.h"
#include "GitDomain/GitDiffScope.h"
#include "GitDomain/GitDiffSnapshot.h"
#include "GitDomain/GitError.h"
#include "GitDomain/GitStashEntry.h"
#include "GitDomain/GitStatusSnapshot.h"

namespace GitDomain {

// A git implementation for one repository folder. Every operation runs in the background and
// may fail; calls are not serialised, so two operations called at once run at once.
class GitService {
public:
    virtual ~GitService() = default;

    virtual GitFuture<GitStatusSnapshot> status() = 0;
    virtual GitFuture<GitDiffSnapshot> diff(const GitDiffScope& scope) = 0;
    // At most `limit` commits, newest first.
    virtual GitFuture<QList<GitCommit>> log(int limit) = 0;
    // HEAD, then the Local, Remote and Tags folders.
    virtual GitFuture<QList<GitBranchNode>> branches() = 0;
    virtual GitFuture<void> stage(const QStringList& paths) = 0;
    virtual GitFuture<void> unstage(const QStringList& paths) = 0;
    // Reverts working-tree changes, deleting untracked files.
    virtual GitFuture<void> discard(const QStringList& paths) = 0;
    // The new HEAD's abbreviated object name.
    virtual GitFuture<QString> commit(const QString& message, bool amend) = 0;
    virtual GitFuture<void> fetch() = 0;
    // Fast-forward only.
    virtual GitFuture<void> pull() = 0;
    virtual GitFuture<void> push() = 0;
    virtual GitFuture<void> checkout(const QString& branch) = 0;
    virtual GitFuture<void> createBranch(const QString& name, bool checkout) = 0;
    // Newest first.
    virtual GitFuture<QList<GitStashEntry>> stashes() = 0;
    virtual GitFuture<void> stashPush(const std::optional<QString>& message, bool includeUntracked) = 0;
    // The latest stash when no name is given.
    virtual GitFuture<void> stashApply(const std::optional<QString>& name) = 0;
    virtual GitFuture<void> stashPop(const std::optional<QString>& name) = 0;
    virtual GitFuture<void> stashDrop(const QString& name) = 0;
};

} // namespace GitDomain
