/*
 * Asks git about the folder of each pane and keeps the answers in tables keyed by pane, from which
 * the agent list is built. A folder goes in through resolveWorktree; its answer is stored by
 * applyWorktreeInfo, which starts the pull request fetch, the watch on HEAD and the diff count.
 * When HEAD moves, the panes of that git directory are asked about again. An agent's reported work
 * adds a repository and branch, and the diff then counts that repository instead of the pane's
 * folder. Answers arrive later through whenDone, so worktree and diff answers carry a number and
 * count only while it is still the pane's latest.
 */
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

#include "GitDomain/GitDiffScope.h"
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <QPointer>

namespace Kavrello {

using AgentLifecycleDomain::AgentWork;
using AgentLifecycleDomain::DiffStats;
using GitInfrastructure::GitWorktreeInfo;
using TerminalDomain::TerminalPaneID;

GitInfrastructure::LocalGitService WorkspaceNavigatorStore::gitService(const QUrl& folder) const
{
    return GitInfrastructure::LocalGitService(folder, dependencies_.git);
}

// MARK: worktree of each pane

void WorkspaceNavigatorStore::resolveWorktree(const QString& pane, const QUrl& cwd)
{
    // An empty folder names none: git would run in the application's own folder.
    if (cwd.isEmpty())
        return;
    // The standardised path is what is stored and compared here, and what applyWorktreeInfo later
    // matches an answer against.
    const QString path = TerminalDomain::standardizedUrl(cwd).toLocalFile();
    // value() gives an empty string for a pane never asked about, which equals the path of a URL
    // that is not a local file. contains() tells the two apart.
    if (worktreeComputedCwd_.value(pane) == path && worktreeComputedCwd_.contains(pane))
        return;
    // Recorded before asking, since applyWorktreeInfo drops an answer whose path is not the
    // recorded one. It also lets every rebuild call this while git is asked once per change of
    // folder.
    worktreeComputedCwd_.insert(pane, path);
    askWorktree(pane, path);
}

void WorkspaceNavigatorStore::askWorktree(const QString& pane, const QString& path)
{
    const quint64 request = nextWorktreeRequest(pane);
    whenDone(gitService(QUrl::fromLocalFile(path)).worktreeInfo(), [this, pane, path, request](const GitWorktreeInfo& info) {
        applyWorktreeInfo(info, pane, path, request);
    });
}

// One counter serves all panes, so a number says both which question is a pane's latest and
// whether it was asked before a HEAD move in any repository.
quint64 WorkspaceNavigatorStore::nextWorktreeRequest(const QString& pane)
{
    worktreeRequestByPane_.insert(pane, ++lastWorktreeRequest_);
    return lastWorktreeRequest_;
}

void WorkspaceNavigatorStore::applyWorktreeInfo(const GitWorktreeInfo& info, const QString& pane, const QString& requestedPath, quint64 request)
{
    // A slow answer for a folder the pane has left never replaces the newer one.
    if (!worktreeComputedCwd_.contains(pane) || worktreeComputedCwd_.value(pane) != requestedPath)
        return;
    // Nor does an answer given before a later question (one asked after HEAD moved, say).
    if (worktreeRequestByPane_.value(pane) != request)
        return;
    // No earlier answer and an answer without a branch both read as nullopt, so a first answer
    // that names no branch does not call onWorktreeBranchChanged.
    const std::optional<QString> oldBranch = worktreeByPane_.contains(pane) ? worktreeByPane_.value(pane).branch : std::nullopt;
    worktreeByPane_.insert(pane, info);
    // The pane's status bar shows the branch from here: the first answer fills it too.
    if (oldBranch != info.branch && onWorktreeBranchChanged)
        onWorktreeBranchChanged(TerminalPaneID(pane));
    // Outside a repository there is no toplevel: nothing is fetched or watched, but the diff and
    // the list are still refreshed below.
    if (info.toplevel) {
        fetchPullRequests(*info.toplevel);
        if (const auto gitDir = GitHeadMonitor::gitDirectory(*info.toplevel)) {
            gitDirByPane_.insert(pane, *gitDir);
            startHeadMonitor(*gitDir, *info.toplevel);
        }
    }
    scheduleDiffRefresh(pane);
    scheduleRefresh();
    // HEAD moved while this question was out, before the pane was watched: the answer may name
    // the old branch, and no later move will correct it.
    if (request <= lastRequestBeforeHeadMove_)
        askWorktree(pane, requestedPath);
}

// Keeps one monitor per git directory, however many panes share it. headMonitorsStorage_ owns the
// monitor, headMonitors_ holds a plain pointer to it and headMonitorGitDirs_ the key.
void WorkspaceNavigatorStore::startHeadMonitor(const QUrl& gitDir, const QUrl& worktree)
{
    const QString key = gitDir.toLocalFile();
    // A monitor whose git directory went (its worktree removed, then made again) starts over.
    if (const GitHeadMonitor* existing = headMonitors_.value(key); existing && !existing->isWatching()) {
        // All three go together: the plain pointer is valid only as long as the owner's entry, and
        // a key left behind would make the check below return without a new monitor.
        headMonitors_.remove(key);
        headMonitorsStorage_.erase(key);
        headMonitorGitDirs_.remove(key);
    }
    if (headMonitorGitDirs_.contains(key))
        return;
    headMonitorGitDirs_.insert(key);
    std::unique_ptr<GitHeadMonitor> monitor = GitHeadMonitor::create(gitDir, worktree);
    if (!monitor)
        return;
    // The callback reaches the store through a QPointer, so a move reported after the store is
    // destroyed does nothing.
    const QPointer<WorkspaceNavigatorStore> self(this);
    monitor->onHeadMoved = [self, key](bool changed) {
        if (self && changed)
            self->headMoved(key);
    };
    // The pointer is taken before the move below, which leaves `monitor` null.
    headMonitors_.insert(key, monitor.get());
    headMonitorsStorage_[key] = std::move(monitor);
}

void WorkspaceNavigatorStore::headMoved(const QString& gitDirPath)
{
    // Marks the questions already out. With the last one at 7, an accepted answer to 6 or 7 makes
    // applyWorktreeInfo ask again; the new question is 8 or later, past the mark, so the repeats
    // stop until HEAD moves again.
    lastRequestBeforeHeadMove_ = lastWorktreeRequest_;
    for (auto it = gitDirByPane_.cbegin(); it != gitDirByPane_.cend(); ++it) {
        if (it.value().toLocalFile() != gitDirPath)
            continue;
        const QString pane = it.key();
        newWorkIn(pane);
        const auto folder = worktreeComputedCwd_.constFind(pane);
        if (folder == worktreeComputedCwd_.constEnd())
            continue;
        const QString path = *folder;
        // Asks directly, because resolveWorktree would see an unchanged folder and return. The new
        // number also outdates a question still on its way for this pane.
        const quint64 request = nextWorktreeRequest(pane);
        whenDone(gitService(QUrl::fromLocalFile(path)).worktreeInfo(), [this, pane, path, request](const GitWorktreeInfo& info) {
            if (worktreeComputedCwd_.value(pane) != path || worktreeRequestByPane_.value(pane) != request)
                return;
            const std::optional<QString> oldBranch = worktreeByPane_.contains(pane) ? worktreeByPane_.value(pane).branch : std::nullopt;
            worktreeByPane_.insert(pane, info);
            // A commit moves HEAD without renaming the branch: the new info is stored, but the
            // callback and this refresh are left out.
            if (oldBranch != info.branch) {
                if (onWorktreeBranchChanged)
                    onWorktreeBranchChanged(TerminalPaneID(pane));
                // The row shows the branch: the list follows at once.
                scheduleRefresh();
            }
        });
    }
}

// A monitor stays while at least one pane lies in its git directory. Must run after gitDirByPane_
// has lost the closed panes, as pruneAgentTables does.
void WorkspaceNavigatorStore::pruneHeadMonitors()
{
    QSet<QString> used;
    for (const QUrl& gitDir : std::as_const(gitDirByPane_))
        used.insert(gitDir.toLocalFile());
    for (auto it = headMonitorsStorage_.begin(); it != headMonitorsStorage_.end();) {
        if (used.contains(it->first)) {
            ++it;
            continue;
        }
        // The other two tables are cleared first because erasing the entry destroys the key
        // `it->first` refers to.
        headMonitors_.remove(it->first);
        headMonitorGitDirs_.remove(it->first);
        it = headMonitorsStorage_.erase(it);
    }
}

// MARK: agent work

void WorkspaceNavigatorStore::resolveAgentWork(const QString& pane, const std::optional<QString>& branch, const std::optional<QUrl>& repo)
{
    // Known work fills in what a report leaves out. With work in /a on branch x, a report of
    // branch y alone becomes /a on y.
    const std::optional<AgentWork> existing = optionalValue(agentWorkByPane_, pane);
    std::optional<QUrl> repository = repo;
    if (!repository && existing)
        repository = existing->repo;
    // With no repository reported or known, the branch name is the only lead: the worktree that
    // has it checked out is looked up.
    if (!repository) {
        if (!branch || branch->isEmpty())
            return;
        repositoryForBranch(*branch, pane, [this, pane, existing, branch](std::optional<QUrl> found) {
            if (found)
                finishAgentWork(pane, existing, branch, *found);
        });
        return;
    }
    finishAgentWork(pane, existing, branch, *repository);
}

void WorkspaceNavigatorStore::finishAgentWork(const QString& pane, const std::optional<AgentWork>& existing, const std::optional<QString>& branch,
    const QUrl& repo)
{
    // Holds copies of its inputs, since it may run only when git answers.
    auto complete = [this, pane, existing, repo](const QString& resolvedBranch) {
        // Without a branch there is no work to record, and earlier work stays as it was.
        if (resolvedBranch.isEmpty())
            return;
        // The session the pane reports now goes before the one noted with the earlier work.
        const QString session = sessionIdByPane_.contains(pane) ? sessionIdByPane_.value(pane) : existing ? existing->sessionId : QString();
        const AgentWork work { session, repo, resolvedBranch };
        if (!existing || *existing != work) {
            agentWorkByPane_.insert(pane, work);
            if (onWorkResolved)
                onWorkResolved(TerminalPaneID(pane), work);
            persistWork(work, pane);
            scheduleRefresh();
        }
        // Runs even when the work is unchanged, as the files may have changed since the last
        // count.
        scheduleDiffRefresh(pane);
    };
    // The branch is the reported one, else the one already known, else the one git finds checked
    // out in the repository.
    if (branch && !branch->isEmpty()) {
        complete(*branch);
    } else if (existing) {
        complete(existing->branch);
    } else {
        whenDone(gitService(repo).worktreeInfo(), [complete](const GitWorktreeInfo& info) { complete(info.branch.value_or(QString())); });
    }
}

// Looks the branch up among the worktrees of the pane's repository. `done` runs before the return
// when the list is cached or no folder is known, and otherwise once git has answered.
void WorkspaceNavigatorStore::repositoryForBranch(const QString& branch, const QString& pane, std::function<void(std::optional<QUrl>)> done)
{
    QUrl base;
    if (const auto info = worktreeByPane_.constFind(pane); info != worktreeByPane_.constEnd() && info->toplevel)
        base = *info->toplevel;
    else if (const auto cwd = worktreeComputedCwd_.constFind(pane); cwd != worktreeComputedCwd_.constEnd())
        base = QUrl::fromLocalFile(*cwd);
    if (base.isEmpty()) {
        done(std::nullopt);
        return;
    }
    const QString key = TerminalDomain::standardizedUrl(base).toLocalFile();
    if (const auto cached = worktreesByRepo_.constFind(key); cached != worktreesByRepo_.constEnd()) {
        done(optionalValue(*cached, branch));
        return;
    }
    whenDone(gitService(base).worktreePathsByBranch(), [this, key, branch, done](const QHash<QString, QUrl>& paths) {
        worktreesByRepo_.insert(key, paths);
        done(optionalValue(paths, branch));
    });
}

void WorkspaceNavigatorStore::persistWork(const AgentWork& work, const QString& pane)
{
    const QString session = sessionIdByPane_.value(pane);
    if (session.isEmpty())
        return;
    const QString key = QStringLiteral("session:") + session;
    // Starts from the stored record so that its other fields survive; only the session, repository
    // and branch are replaced.
    PersistedAgentContext context = persistence_->context(key).value_or(PersistedAgentContext {});
    context.sessionId = session;
    context.workRepo = work.repo.toLocalFile();
    context.branch = work.branch;
    persistence_->setContext(context, key);
    persistence_->saveNow();
}

// MARK: diff counts

void WorkspaceNavigatorStore::scheduleDiffRefresh(const QString& pane)
{
    // Restarted by every request: one git diff, 250 ms after the last request of a burst.
    std::unique_ptr<AppMessaging::KavrelloTimer>& timer = diffRefreshTimers_[pane];
    if (!timer)
        timer = dependencies_.timers->makeTimer();
    // Disowns a count still running: its answers no longer find their number and are dropped,
    // leaving the result to the coming one.
    diffGeneration_.remove(pane);
    timer->start(diffRefreshDelayMilliseconds, [this, pane] { refreshDiffStats(pane); });
}

void WorkspaceNavigatorStore::refreshDiffStats(const QString& pane)
{
    QUrl folder;
    if (const auto work = agentWorkByPane_.constFind(pane); work != agentWorkByPane_.constEnd())
        folder = work->repo;
    else if (const auto cwd = worktreeComputedCwd_.constFind(pane); cwd != worktreeComputedCwd_.constEnd())
        folder = QUrl::fromLocalFile(*cwd);
    if (folder.isEmpty() || folder.toLocalFile().isEmpty())
        return;
    const quint64 generation = ++nextDiffGeneration_;
    diffGeneration_.insert(pane, generation);
    // Shared with the callback below, which needs the service again for the second question.
    const auto service = std::make_shared<GitInfrastructure::LocalGitService>(folder, dependencies_.git);
    auto finish = [this, pane, generation](const std::optional<DiffStats>& result) {
        if (diffGeneration_.value(pane) != generation)
            return;
        // Counts of zero are treated like no result, so the old entry goes and the listener gets
        // nullopt.
        const std::optional<DiffStats> stats = result && !result->isEmpty() ? result : std::nullopt;
        if (stats)
            diffStatsByPane_.insert(pane, *stats);
        else
            diffStatsByPane_.remove(pane);
        if (onDiffStatsComputed)
            onDiffStatsComputed(TerminalPaneID(pane), stats);
        scheduleRefresh();
    };
    whenDone(service->diffBaseRef(), [this, service, finish, pane, generation](const QString& base) {
        // Checked between the two steps too, so an outdated count does not start the diff itself.
        if (diffGeneration_.value(pane) != generation)
            return;
        whenDone(service->diff(GitDomain::GitDiffScope::workingTree(base)), [finish](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
            if (!diff) {
                finish(std::nullopt);
                return;
            }
            // Files with +10 −2 and +3 −0 give 13 additions, 2 deletions and 2 files changed.
            DiffStats stats;
            for (const auto& file : diff->files) {
                stats.additions += file.additions;
                stats.deletions += file.deletions;
            }
            stats.filesChanged = diff->files.size();
            finish(stats);
        });
    });
}

// MARK: pull requests

void WorkspaceNavigatorStore::fetchPullRequests(const QUrl& repository)
{
    if (prReposFetched_.contains(repository))
        return;
    // Marked before the answer arrives, so further panes of the same repository do not ask again
    // meanwhile.
    prReposFetched_.insert(repository);
    whenDone(GitInfrastructure::GitHubCLI::openPullRequests(repository, dependencies_.gitHub),
        [this, repository](const QHash<QString, GitInfrastructure::GitHubPR>& prs) {
            prsByRepo_.insert(repository, prs);
            scheduleRefresh();
        });
}

} // namespace Kavrello
