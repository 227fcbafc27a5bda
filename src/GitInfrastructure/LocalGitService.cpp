/*
 * Turns each git operation into a future by handing a lambda to inBackground, which runs the
 * matching LocalGitCommands method. The lambdas hold a copy of the shared commands pointer and of
 * their arguments, never `this` or a reference, so they stay valid after the caller's variables
 * and the service are gone. Operations may overlap: a caller that needs an order, such as stage()
 * before commit(), must wait for the first future before asking for the second. runGit and
 * runGitAllowingDifferences are the exceptions, as they run on the calling thread.
 */
#include "GitInfrastructure/LocalGitService.h"

#include "Common/DrainedAtExit.h"
#include "GitInfrastructure/GitOperationPool.h"
#include "GitInfrastructure/LocalGitCommands.h"

namespace GitInfrastructure {

using namespace GitDomain;

// The pool is made on the first call, and C++ guarantees that a static local is initialised once
// even when several threads arrive together. Later calls return the same pool, so all services
// share its threads.
QThreadPool& gitOperationPool()
{
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.git.operations"), 64);
    return *pool;
}

// The commands object is const because lambdas on several threads use it at once without a lock;
// mutable state added to it would need one.
LocalGitService::LocalGitService(QUrl workspaceURL, Options options)
    : commands_(std::make_shared<const LocalGitCommands>(std::move(workspaceURL), std::move(options.executable), std::move(options.environment)))
{
}

// Does not cancel or wait for operations: a lambda still queued or running keeps the commands
// object alive through its own pointer.
LocalGitService::~LocalGitService() = default;

const QUrl& LocalGitService::workspaceURL() const { return commands_->workspaceURL(); }

GitFuture<GitStatusSnapshot> LocalGitService::status()
{
    return inBackground([commands = commands_] { return commands->status(); });
}

// The scope arrives by reference but is captured by value, since the caller's object may be gone
// by the time the lambda runs.
GitFuture<GitDiffSnapshot> LocalGitService::diff(const GitDiffScope& scope)
{
    return inBackground([commands = commands_, scope] { return commands->diff(scope); });
}

GitFuture<QList<GitCommit>> LocalGitService::log(int limit)
{
    return inBackground([commands = commands_, limit] { return commands->log(limit); });
}

GitFuture<QList<GitBranchNode>> LocalGitService::branches()
{
    return inBackground([commands = commands_] { return commands->branches(); });
}

GitFuture<void> LocalGitService::stage(const QStringList& paths)
{
    return inBackground([commands = commands_, paths] { return commands->stage(paths); });
}

GitFuture<void> LocalGitService::unstage(const QStringList& paths)
{
    return inBackground([commands = commands_, paths] { return commands->unstage(paths); });
}

GitFuture<void> LocalGitService::discard(const QStringList& paths)
{
    return inBackground([commands = commands_, paths] { return commands->discard(paths); });
}

// The future's value is the abbreviated hash of the commit just made, or of its replacement when
// amending.
GitFuture<QString> LocalGitService::commit(const QString& message, bool amend)
{
    return inBackground([commands = commands_, message, amend] { return commands->commit(message, amend); });
}

GitFuture<void> LocalGitService::fetch()
{
    // Names no remote, so git picks the current branch's upstream remote, or "origin" by default.
    return inBackground([commands = commands_] { return commands->sync({QStringLiteral("fetch")}); });
}

GitFuture<void> LocalGitService::pull()
{
    // With "--ff-only" a pull never creates a merge commit: if the local branch has 2 commits of
    // its own and the upstream has 1 new one, git refuses and the future carries the error, with
    // the branch left where it was.
    return inBackground([commands = commands_] { return commands->sync({QStringLiteral("pull"), QStringLiteral("--ff-only")}); });
}

GitFuture<void> LocalGitService::push()
{
    // Names neither remote nor branch, so git's own push configuration decides what goes where.
    return inBackground([commands = commands_] { return commands->sync({QStringLiteral("push")}); });
}

GitFuture<void> LocalGitService::checkout(const QString& branch)
{
    return inBackground([commands = commands_, branch] { return commands->checkout(branch); });
}

GitFuture<void> LocalGitService::createBranch(const QString& name, bool checkout)
{
    return inBackground([commands = commands_, name, checkout] { return commands->createBranch(name, checkout); });
}

GitFuture<QList<GitStashEntry>> LocalGitService::stashes()
{
    return inBackground([commands = commands_] { return commands->stashes(); });
}

GitFuture<void> LocalGitService::stashPush(const std::optional<QString>& message, bool includeUntracked)
{
    return inBackground([commands = commands_, message, includeUntracked] { return commands->stashPush(message, includeUntracked); });
}

GitFuture<void> LocalGitService::stashApply(const std::optional<QString>& name)
{
    // Shares its path with stashPop and differs only in the verb: "apply" keeps the entry in the
    // stash list, while "pop" removes it once the changes applied without conflict.
    return inBackground([commands = commands_, name] { return commands->stashApplyOrPop(QStringLiteral("apply"), name); });
}

GitFuture<void> LocalGitService::stashPop(const std::optional<QString>& name)
{
    return inBackground([commands = commands_, name] { return commands->stashApplyOrPop(QStringLiteral("pop"), name); });
}

GitFuture<void> LocalGitService::stashDrop(const QString& name)
{
    return inBackground([commands = commands_, name] { return commands->stashDrop(name); });
}

QFuture<GitWorktreeInfo> LocalGitService::worktreeInfo() const
{
    return inBackground([commands = commands_] { return commands->worktreeInfo(); });
}

QFuture<QList<GitWorktreeListing>> LocalGitService::listWorktrees() const
{
    return inBackground([commands = commands_] { return commands->listWorktrees(); });
}

QFuture<QHash<QString, QUrl>> LocalGitService::worktreePathsByBranch() const
{
    return inBackground([commands = commands_] { return commands->worktreePathsByBranch(); });
}

GitFuture<QUrl> LocalGitService::addWorktree(const QString& branch) const
{
    return inBackground([commands = commands_, branch] { return commands->addWorktree(branch); });
}

QFuture<QList<GitBranchRef>> LocalGitService::localBranchRefs() const
{
    return inBackground([commands = commands_] { return commands->localBranchRefs(); });
}

QFuture<std::optional<QString>> LocalGitService::defaultBranch() const
{
    return inBackground([commands = commands_] { return commands->defaultBranch(); });
}

QFuture<QString> LocalGitService::diffBaseRef() const
{
    return inBackground([commands = commands_] { return commands->diffBaseRef(); });
}

QFuture<std::optional<QString>> LocalGitService::mergeBase(const QString& first, const QString& second) const
{
    return inBackground([commands = commands_, first, second] { return commands->mergeBase(first, second); });
}

QFuture<std::optional<std::pair<qint64, qint64>>> LocalGitService::aheadBehindCounts(const QString& first, const QString& second) const
{
    return inBackground([commands = commands_, first, second] { return commands->aheadBehindCounts(first, second); });
}

QFuture<std::optional<QList<qint64>>> LocalGitService::exclusiveCommitCounts(const QStringList& tips) const
{
    return inBackground([commands = commands_, tips] { return commands->exclusiveCommitCounts(tips); });
}

QFuture<QHash<QString, QString>> LocalGitService::recordedBranchParents(const QStringList& branches) const
{
    return inBackground([commands = commands_, branches] { return commands->recordedBranchParents(branches); });
}

// An absent base is passed on as it is and not replaced here by defaultBranch() or diffBaseRef();
// a caller wanting one of those must ask for it first.
QFuture<GitWorktreeDiffStat> LocalGitService::worktreeDiffStat(const QString& branch, const std::optional<QString>& base) const
{
    return inBackground([commands = commands_, branch, base] { return commands->worktreeDiffStat(branch, base); });
}

// Bypasses inBackground, so the calling thread blocks until git ends; on the GUI thread that would
// freeze the interface.
GitResult<QString> LocalGitService::runGit(const QStringList& arguments) const { return commands_->runGit(arguments); }

// Blocks like runGit. Commands that use exit status 1 for an ordinary "differs" need this entry,
// because runGit would report that as an error.
GitResult<QString> LocalGitService::runGitAllowingDifferences(const QStringList& arguments) const
{
    return commands_->runGitAllowingDifferences(arguments);
}

} // namespace GitInfrastructure
