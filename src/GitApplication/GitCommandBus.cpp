/*
 * Turns each command into a sequence of blocking service calls on a pool thread and delivers one
 * outcome through a future. The bus queues the command, a visitor picks the overload for its type,
 * and that overload waits for each operation before starting the next. Loading commands return
 * what they read; changing commands go on to read the status. Failures travel as values in the
 * outcome.
 */
#include "GitApplication/GitCommandBus.h"

#include "Common/DrainedAtExit.h"

#include <QPromise>
#include <QThreadPool>

namespace GitApplication {

using namespace GitDomain;

namespace {

// Commands wait for their service operations here, apart from the pools the operations use.
QThreadPool& commandPool()
{
    // A command holds its thread while it waits. If the operations shared this pool, waiting
    // commands could take every thread and leave none to run the work they wait for.
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.git.commands"), 16);
    return *pool;
}

// An empty message counts as blank too, as the loop then finds nothing to object to.
bool isBlank(const QString& message)
{
    for (const QChar c : message)
        if (!c.isSpace())
            return false;
    return true;
}

// Runs a command's operations in order on the calling (worker) thread.
class Run {
public:
    explicit Run(GitService& service) : service_(service) { }

    GitCommandOutcome operator()(const GitCommand& command)
    {
        // The overload is chosen by the variant's type, so a new kind of command needs its own
        // `carryOut` before this compiles.
        return std::visit([this](const auto& c) { return carryOut(c); }, command.value);
    }

private:
    using Outcome = GitCommandOutcome;

    // Blocks until the operation is done, then turns a service error into a command failure, so
    // callers handle one error type. A void operation has no value to move out and yields an empty
    // success.
    template <typename T>
    static std::expected<T, GitCommandFailure> wait(GitFuture<T> future)
    {
        GitResult<T> result = future.result();
        if (!result)
            return std::unexpected(GitCommandFailure(result.error()));
        if constexpr (std::is_void_v<T>)
            return {};
        else
            return std::move(*result);
    }

    // The status after a change, and the stash list after it for stash commands.
    Outcome afterChange(bool withStashes, GitCommandResult result = {})
    {
        // Read only once the change has finished, so the snapshot shows its effect. If this read
        // fails, the failure becomes the outcome although the change stands.
        auto status = wait(service_.status());
        if (!status)
            return std::unexpected(status.error());
        result.snapshot = std::move(*status);
        if (withStashes) {
            auto stashes = wait(service_.stashes());
            if (!stashes)
                return std::unexpected(stashes.error());
            result.stashes = std::move(*stashes);
        }
        return result;
    }

    // The caller has already invoked the operation by the time its future arrives here; this waits
    // for it and skips the status read if it failed.
    Outcome change(GitFuture<void> operation, bool withStashes = false)
    {
        if (auto done = wait(std::move(operation)); !done)
            return std::unexpected(done.error());
        return afterChange(withStashes);
    }

    Outcome carryOut(const GitCommand::LoadDiff& c)
    {
        auto diff = wait(service_.diff(c.scope));
        if (!diff)
            return std::unexpected(diff.error());
        return GitCommandResult{.diff = std::move(*diff)};
    }
    // Takes the same path as a diff request with the unstaged scope.
    Outcome carryOut(const GitCommand::LoadAllChanges&) { return carryOut(GitCommand::LoadDiff{GitDiffScope::unstaged()}); }
    Outcome carryOut(const GitCommand::LoadLog& c)
    {
        auto commits = wait(service_.log(c.limit));
        if (!commits)
            return std::unexpected(commits.error());
        return GitCommandResult{.commits = std::move(*commits)};
    }
    Outcome carryOut(const GitCommand::LoadBranches&)
    {
        auto branches = wait(service_.branches());
        if (!branches)
            return std::unexpected(branches.error());
        return GitCommandResult{.branches = std::move(*branches)};
    }
    Outcome carryOut(const GitCommand::LoadStashes&)
    {
        auto stashes = wait(service_.stashes());
        if (!stashes)
            return std::unexpected(stashes.error());
        return GitCommandResult{.stashes = std::move(*stashes)};
    }
    Outcome carryOut(const GitCommand::Refresh&) { return afterChange(false); }
    Outcome carryOut(const GitCommand::Stage& c) { return change(service_.stage(c.paths)); }
    Outcome carryOut(const GitCommand::Unstage& c) { return change(service_.unstage(c.paths)); }
    Outcome carryOut(const GitCommand::Discard& c) { return change(service_.discard(c.paths)); }
    Outcome carryOut(const GitCommand::Commit& c) { return commit(c.message, c.amend, false); }
    Outcome carryOut(const GitCommand::CommitAndPush& c) { return commit(c.message, c.amend, true); }
    Outcome carryOut(const GitCommand::Fetch&) { return change(service_.fetch()); }
    Outcome carryOut(const GitCommand::Pull&) { return change(service_.pull()); }
    Outcome carryOut(const GitCommand::Push&) { return change(service_.push()); }
    Outcome carryOut(const GitCommand::Sync&)
    {
        // Each operation is invoked only after the one before succeeded: a failed pull means no
        // push, and no status is read.
        for (auto operation : {&GitService::fetch, &GitService::pull, &GitService::push})
            if (auto done = wait((service_.*operation)()); !done)
                return std::unexpected(done.error());
        return afterChange(false);
    }
    Outcome carryOut(const GitCommand::Checkout& c) { return change(service_.checkout(c.branch)); }
    Outcome carryOut(const GitCommand::CreateBranch& c) { return change(service_.createBranch(c.name, c.checkout)); }
    Outcome carryOut(const GitCommand::StashPush& c) { return change(service_.stashPush(c.message, c.includeUntracked), true); }
    Outcome carryOut(const GitCommand::StashApply& c) { return change(service_.stashApply(c.name), true); }
    Outcome carryOut(const GitCommand::StashPop& c) { return change(service_.stashPop(c.name), true); }
    Outcome carryOut(const GitCommand::StashDrop& c) { return change(service_.stashDrop(c.name), true); }

    // Shared by both commit commands. The blank check comes first and applies to amending as well.
    Outcome commit(const QString& message, bool amend, bool push)
    {
        if (isBlank(message))
            return std::unexpected(GitCommandFailure(GitCommandBusError::emptyCommitMessage));
        auto hash = wait(service_.commit(message, amend));
        if (!hash)
            return std::unexpected(hash.error());
        if (push) {
            // The commit already exists at this point, so a failed push leaves it in place, but
            // the outcome carries the error and not the hash.
            if (auto pushed = wait(service_.push()); !pushed)
                return std::unexpected(pushed.error());
        }
        GitCommandResult result;
        result.message = std::move(*hash);
        // Hands over the partly filled result so that the hash and the fresh status arrive
        // together.
        return afterChange(false, std::move(result));
    }

    // A plain reference: whoever creates the `Run` must keep the service alive until the call
    // returns.
    GitService& service_;
};

} // namespace

GitCommandBus::GitCommandBus(std::shared_ptr<GitService> service) : service_(std::move(service)) { }

QFuture<GitCommandOutcome> GitCommandBus::execute(GitCommand command) const
{
    // QPromise can be moved but not copied; sharing it keeps the lambda copyable, as a
    // std::function requires.
    auto promise = std::make_shared<QPromise<GitCommandOutcome>>();
    QFuture<GitCommandOutcome> future = promise->future();
    // Started before queueing, so the caller's future counts as running even while the command
    // waits for a thread.
    promise->start();
    // The lambda owns a share of the service and its own command, so the work can outlive the bus.
    commandPool().start([promise, service = service_, command = std::move(command)] {
        // The result must be added before `finish`, because a finished promise takes no more
        // results.
        promise->addResult(Run(*service)(command));
        promise->finish();
    });
    return future;
}

} // namespace GitApplication
