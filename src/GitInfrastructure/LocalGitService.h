#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QProcessEnvironment>
#include <QUrl>

#include "GitDomain/GitBranchRef.h"
#include "GitDomain/GitService.h"
#include "GitDomain/GitWorktreeDiffStat.h"
#include "GitDomain/GitWorktreeListing.h"
#include "GitInfrastructure/GitWorktreeInfo.h"

namespace GitInfrastructure {

class LocalGitCommands;

// The git service of one folder: every operation runs git there through the process runner
// and reads its output into values. It keeps no state besides its folder, so instances are
// made freely; operations run on worker threads and may run at once.
//
// Paths reach git as literal pathspecs, so a file named "*.txt" or "[id]" names only itself;
// a branch, ref or stash name beginning with "-" is refused before git runs.
class LocalGitService final : public GitDomain::GitService {
public:
    struct Options {
        // The git program's path; by default `gitExecutableURL()`'s, looked up for every run. Tests put
        // a recording wrapper in front of the real git here.
        std::optional<QString> executable;
        // The environment git's is made from; by default the application's.
        std::optional<QProcessEnvironment> environment;
    };

    explicit LocalGitService(QUrl workspaceURL, Options options = {});
    ~LocalGitService() override;

    const QUrl& workspaceURL() const;

    GitDomain::GitFuture<GitDomain::GitStatusSnapshot> status() override;
    GitDomain::GitFuture<GitDomain::GitDiffSnapshot> diff(const GitDomain::GitDiffScope& scope) override;
    GitDomain::GitFuture<QList<GitDomain::GitCommit>> log(int limit) override;
    GitDomain::GitFuture<QList<GitDomain::GitBranchNode>> branches() override;
    GitDomain::GitFuture<void> stage(const QStringList& paths) override;
    GitDomain::GitFuture<void> unstage(const QStringList& paths) override;
    GitDomain::GitFuture<void> discard(const QStringList& paths) override;
    GitDomain::GitFuture<QString> commit(const QString& message, bool amend) override;
    GitDomain::GitFuture<void> fetch() override;
    GitDomain::GitFuture<void> pull() override;
    GitDomain::GitFuture<void> push() override;
    GitDomain::GitFuture<void> checkout(const QString& branch) override;
    GitDomain::GitFuture<void> createBranch(const QString& name, bool checkout) override;
    GitDomain::GitFuture<QList<GitDomain::GitStashEntry>> stashes() override;
    GitDomain::GitFuture<void> stashPush(const std::optional<QString>& message, bool includeUntracked) override;
    GitDomain::GitFuture<void> stashApply(const std::optional<QString>& name) override;
    GitDomain::GitFuture<void> stashPop(const std::optional<QString>& name) override;
    GitDomain::GitFuture<void> stashDrop(const QString& name) override;

    // Whether the folder is a linked worktree, its branch and top level; never fails.
    QFuture<GitWorktreeInfo> worktreeInfo() const;

    // Worktrees and base branches. Only worktree creation fails; the others give an empty or
    // fallback value when git does (and for a ref beginning with "-", without running git).
    // The worktrees, the main one first.
    QFuture<QList<GitDomain::GitWorktreeListing>> listWorktrees() const;
    // Each checked-out branch's worktree folder (the last one listed for a branch).
    QFuture<QHash<QString, QUrl>> worktreePathsByBranch() const;
    // A new linked worktree for an existing branch in ".worktrees/<last name component>" of the
    // top level, "-2", "-3"… added while that folder exists; ".worktrees/" is kept out of the
    // main checkout's untracked files. Gives the new folder.
    GitDomain::GitFuture<QUrl> addWorktree(const QString& branch) const;
    // Local branches, most recently committed first.
    QFuture<QList<GitDomain::GitBranchRef>> localBranchRefs() const;
    // "origin/<name>" when origin's HEAD is set, else "main" or "master" when that branch exists.
    QFuture<std::optional<QString>> defaultBranch() const;
    // What the checked-out branch's changes are compared with: "HEAD" on a trunk branch (main,
    // master, develop, release/*) or when detached, else the merge base with the trunk branch it
    // is fewest commits past, else "HEAD".
    QFuture<QString> diffBaseRef() const;
    QFuture<std::optional<QString>> mergeBase(const QString& first, const QString& second) const;
    // Commits only on the first ref's side, then only on the second's.
    QFuture<std::optional<std::pair<qint64, qint64>>> aheadBehindCounts(const QString& first, const QString& second) const;
    // For tips t0…tn-1 (commit ids or refs), row i column j counts the commits t_i reaches and
    // t_j does not: every pair's ahead and behind counts from one walk of the history.
    QFuture<std::optional<QList<qint64>>> exclusiveCommitCounts(const QStringList& tips) const;
    // The branch each of `branches` was made from, as its reflog records it (see
    // `BranchLineage::recordedParents`); empty when git keeps no such record.
    QFuture<QHash<QString, QString>> recordedBranchParents(const QStringList& branches) const;
    // Lines added and deleted on `branch` since it left `base`; zeros without a base.
    QFuture<GitDomain::GitWorktreeDiffStat> worktreeDiffStat(const QString& branch, const std::optional<QString>& base) const;

    // Runs one git command and waits for it, for code already on a worker thread: standard
    // output as text, or a `GitProcessError` for a non-zero exit with git's error text.
    GitDomain::GitResult<QString> runGit(const QStringList& arguments) const;
    // The same, with exit status 1 a success too (`diff --no-index` when the files differ).
    GitDomain::GitResult<QString> runGitAllowingDifferences(const QStringList& arguments) const;

private:
    std::shared_ptr<const LocalGitCommands> commands_;
};

} // namespace GitInfrastructure
