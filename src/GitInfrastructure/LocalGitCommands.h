#pragma once

#include <optional>

#include <QFuture>
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "GitDomain/GitBranchNode.h"
#include "GitDomain/GitBranchRef.h"
#include "GitDomain/GitCommit.h"
#include "GitDomain/GitDiffScope.h"
#include "GitDomain/GitDiffSnapshot.h"
#include "GitDomain/GitError.h"
#include "GitDomain/GitStashEntry.h"
#include "GitDomain/GitStatusSnapshot.h"
#include "GitDomain/GitWorktreeDiffStat.h"
#include "GitDomain/GitWorktreeListing.h"
#include "GitInfrastructure/GitProcessRunner.h"
#include "GitInfrastructure/GitWorktreeInfo.h"

namespace GitInfrastructure {

// The operations of `LocalGitService` as blocking calls on a worker thread. Each call waits
// only for git runs, which the process runner bounds and never for another operation, so
// operations cannot starve each other's threads.
class LocalGitCommands {
public:
    LocalGitCommands(QUrl workspaceURL, std::optional<QString> executable, std::optional<QProcessEnvironment> environment);

    const QUrl& workspaceURL() const { return workspaceURL_; }
    const QString& workspacePath() const { return workspacePath_; }

    // Starts one git run and gives its raw output, whatever its exit status.
    QFuture<GitDomain::GitResult<GitProcessRunner::Output>> startRun(const QStringList& arguments,
                                                                      double timeoutSeconds = standardTimeout) const;
    // Starts one git run; the future gives standard output as text, a non-zero exit status
    // (beyond `allowedExitStatus`) as a `GitProcessError` with git's error text.
    QFuture<GitDomain::GitResult<QString>> startGit(const QStringList& arguments, int allowedExitStatus = 0,
                                                    double timeoutSeconds = standardTimeout) const;
    GitDomain::GitResult<QString> runGit(const QStringList& arguments, double timeoutSeconds = standardTimeout) const
    {
        return startGit(arguments, 0, timeoutSeconds).result();
    }
    GitDomain::GitResult<QString> runGitAllowingDifferences(const QStringList& arguments) const
    {
        return startGit(arguments, 1).result();
    }

    GitDomain::GitResult<GitDomain::GitStatusSnapshot> status() const;
    // The same without a waiting thread: the runs follow each other on the runner. A caller that
    // has just asked git for the folder's top level passes it, saving that run.
    QFuture<GitDomain::GitResult<GitDomain::GitStatusSnapshot>> startStatus(const std::optional<QUrl>& topLevel = std::nullopt) const;
    GitWorktreeInfo worktreeInfo() const;

    GitDomain::GitResult<GitDomain::GitDiffSnapshot> diff(const GitDomain::GitDiffScope& scope) const;
    // Hunks that leave lines of a long file out become one hunk over the whole file, its
    // unchanged stretches read from the old side's version; a file whose old side cannot be read
    // keeps its counts only.
    void completeHunks(const GitDomain::GitDiffScope& scope, QList<GitDomain::GitDiffFile>& files) const;
    GitDomain::GitResult<QList<GitDomain::GitDiffFile>> untrackedFileDiffs(const std::optional<QString>& path) const;
    bool shouldSkipUntrackedDiff(const QString& path) const;

    GitDomain::GitResult<QList<GitDomain::GitCommit>> log(int limit) const;
    static QStringList logArguments(int limit);
    // The branch tree from the output of `branchRefArguments()`.
    static QStringList branchRefArguments();
    static QList<GitDomain::GitBranchNode> branchTree(QStringView refs, const std::optional<QString>& currentBranch);
    GitDomain::GitResult<QList<GitDomain::GitBranchNode>> branches() const;
    GitDomain::GitResult<void> checkout(const QString& branch) const;
    GitDomain::GitResult<void> createBranch(const QString& name, bool checkout) const;
    GitDomain::GitResult<QList<GitDomain::GitStashEntry>> stashes() const;
    GitDomain::GitResult<void> stashPush(const std::optional<QString>& message, bool includeUntracked) const;
    GitDomain::GitResult<void> stashApplyOrPop(const QString& verb, const std::optional<QString>& name) const;
    GitDomain::GitResult<void> stashDrop(const QString& name) const;

    GitDomain::GitResult<void> stage(const QStringList& paths) const;
    GitDomain::GitResult<void> unstage(const QStringList& paths) const;
    GitDomain::GitResult<void> discard(const QStringList& paths) const;
    GitDomain::GitResult<QString> commit(const QString& message, bool amend) const;
    // fetch, pull --ff-only or push: the network may be slow, so these get longer than reads.
    GitDomain::GitResult<void> sync(const QStringList& arguments) const;

    QList<GitDomain::GitWorktreeListing> listWorktrees() const;
    QHash<QString, QUrl> worktreePathsByBranch() const;
    GitDomain::GitResult<QUrl> addWorktree(const QString& branch) const;
    QList<GitDomain::GitBranchRef> localBranchRefs() const;
    std::optional<QString> defaultBranch() const;
    QString diffBaseRef() const;
    std::optional<QString> mergeBase(const QString& first, const QString& second) const;
    std::optional<std::pair<qint64, qint64>> aheadBehindCounts(const QString& first, const QString& second) const;
    std::optional<QList<qint64>> exclusiveCommitCounts(const QStringList& tips) const;
    QHash<QString, QString> recordedBranchParents(const QStringList& branches) const;
    GitDomain::GitWorktreeDiffStat worktreeDiffStat(const QString& branch, const std::optional<QString>& base) const;

    static constexpr double standardTimeout = 30;
    static constexpr double remoteTimeout = 600;

private:
    QUrl workspaceURL_;
    QString workspacePath_;
    std::optional<QString> executable_;
    QProcessEnvironment environment_;
};

// Pathspecs that name exactly one path, whatever characters it holds.
QString literalPathspec(const QString& path);
QString excludedPathspec(const QString& path);
// A `GitProcessError` refusing a name that git would read as an option; none for other names.
std::optional<GitDomain::GitError> refuseOptionLikeName(const QString& name, const QStringList& arguments);

} // namespace GitInfrastructure
