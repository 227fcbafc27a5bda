/*
 * Keeps the worktrees panel's rows in step with a list of repository roots. A change of roots, a
 * repository event or a created worktree arms one timer, and when it fires a tree build runs on a
 * worker pool from copies of the store's state. The result comes back through a generation check:
 * the newest build replaces the rows, while an older one only adds to the caches. Change signals
 * go out only when the shown rows or the loading flag really differ.
 */
#include "Kavrello/Worktrees/WorktreesPanelStore.h"

#include "Common/DrainedAtExit.h"
#include "Common/WhenFinished.h"
#include "GitInfrastructure/LocalGitRepositoryMonitor.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

namespace {

// The builds wait on git most of the time; they get threads of their own, below the interface.
QThreadPool& buildPool()
{
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.worktrees.build"), 2, QThread::LowPriority);
    return *pool;
}

QStringList paths(const QList<QUrl>& urls)
{
    QStringList list;
    for (const QUrl& url : urls)
        list << url.path();
    return list;
}

} // namespace

WorktreesPanelStore::WorktreesPanelStore(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
{
    if (!dependencies_.activityStore)
        dependencies_.activityStore = std::make_shared<WorktreeActivity::WorktreeActivityStore>(QString(), nullptr, dependencies_.timers);
    if (!dependencies_.timers)
        dependencies_.timers = AppMessaging::KavrelloTimerSource::eventLoop();
    if (!dependencies_.makeMonitor) {
        dependencies_.makeMonitor = [](const QUrl& root) -> std::unique_ptr<GitApplication::GitRepositoryMonitor> {
            return std::make_unique<GitInfrastructure::LocalGitRepositoryMonitor>(root, watchIntervalNanoseconds);
        };
    }
    // Comes after the fallbacks above, since it dereferences the timer source.
    refreshTimer_ = dependencies_.timers->makeTimer();
}

WorktreesPanelStore::~WorktreesPanelStore() = default;

void WorktreesPanelStore::setRoots(const QList<QUrl>& roots)
{
    // The roots start empty, so a first call with an empty list also ends here, with no rebuild
    // and no signal.
    if (paths(roots) == paths(roots_))
        return;
    roots_ = roots;
    restartWatching();
    refresh();
}

void WorktreesPanelStore::restartWatching()
{
    // Destroying the old streams also drops their connections, so a root that was removed can no
    // longer trigger a refresh.
    watchStreams_.clear();
    for (const QUrl& root : std::as_const(roots_)) {
        std::unique_ptr<GitApplication::GitRepositoryMonitor> monitor = dependencies_.makeMonitor(root);
        // A root without a monitor is still built into the tree; its changes just don't trigger a
        // refresh.
        if (!monitor)
            continue;
        std::unique_ptr<GitApplication::GitRepositoryEventStream> stream = monitor->events();
        connect(stream.get(), &GitApplication::GitRepositoryEventStream::eventArrived, this, [this](const GitDomain::GitRepositoryWatchEvent& event) {
            // Periodic events are ignored, or the tree would be rebuilt merely because time
            // passed.
            if (event.reason != GitDomain::GitRepositoryWatchReason::periodicRefresh)
                refresh();
        });
        watchStreams_.push_back(std::move(stream));
    }
}

void WorktreesPanelStore::refresh()
{
    refreshTimer_->start(refreshDelayMilliseconds, [this] { rebuild(); });
}

void WorktreesPanelStore::rebuild()
{
    // Raised before the empty check so that clearing the roots also outdates a running build: if
    // build 4 is running, this becomes 5 and build 4's rows are dropped on arrival.
    const quint64 generation = ++generation_;
    if (roots_.isEmpty()) {
        allNodes_.clear();
        setNodes({});
        // A build still running for the old roots will not apply: it no longer loads anything.
        setLoading(false);
        return;
    }
    setLoading(true);
    // The worker gets copies of the roots, caches and access, so the members may change while it
    // runs.
    QFuture<TreeResult> build = QtConcurrent::run(&buildPool(), [roots = roots_, caches = caches_, access = dependencies_.access] {
        return buildTree(roots, caches, access);
    });
    Common::whenFinished(this, std::move(build), [this, generation](const TreeResult& result) {
        if (generation == generation_)
            applyBuild(result);
        else
            mergeCaches(result.caches); // keyed by commits: an older build's counts are as good
    });
}

void WorktreesPanelStore::applyBuild(const TreeResult& result)
{
    allNodes_ = result.nodes;
    mergeCaches(result.caches);
    setLoading(false);
    QList<QUrl> worktrees;
    // Walks all the rows, not the shown ones, so a row hidden by a search still has its worktree
    // in the list given to prune.
    for (const BranchNodeVM& node : std::as_const(allNodes_)) {
        if (node.worktreePath)
            worktrees.append(*node.worktreePath);
    }
    dependencies_.activityStore->prune(worktrees);
    applyFilter();
}

// Adds to the caches instead of replacing them, because overlapping builds each start from their
// own copy: replacing would lose counts that only the other build had found. An equal key takes
// the newer value.
void WorktreesPanelStore::mergeCaches(const Caches& caches)
{
    for (auto it = caches.pair.cbegin(); it != caches.pair.cend(); ++it)
        caches_.pair.insert(it.key(), it.value());
    for (auto it = caches.diff.cbegin(); it != caches.diff.cend(); ++it)
        caches_.diff.insert(it.key(), it.value());
}

void WorktreesPanelStore::revealAgent(const std::optional<QUrl>& worktree)
{
    if (!worktree)
        return;
    // Both sides are normalized, so two spellings of one folder can match. The first matching
    // agent is revealed; with no match nothing happens.
    const QString path = WorktreeActivity::WorktreeActivityStore::normalizedPath(*worktree);
    for (const WorktreeLiveAgent& agent : actions.liveAgents()) {
        if (WorktreeActivity::WorktreeActivityStore::normalizedPath(agent.worktreePath) == path) {
            actions.reveal(agent.paneID);
            return;
        }
    }
}

void WorktreesPanelStore::createWorktree(const QString& branch, const QUrl& repoPath)
{
    const GitInfrastructure::LocalGitService service(repoPath, dependencies_.access.git);
    // The branch is captured by value, as the caller's string may be gone when git finishes.
    Common::whenFinished(this, service.addWorktree(branch), [this, branch](const GitDomain::GitResult<QUrl>& created) {
        if (!created) {
            actions.reportError(QStringLiteral("Could not create the worktree of ") + branch + QStringLiteral(": ") + created.error().message());
            return;
        }
        actions.worktreeCreated(*created);
        refresh();
    });
}

void WorktreesPanelStore::setNodes(QList<BranchNodeVM> nodes)
{
    if (nodes == nodes_)
        return;
    // Stored before the signal, so that a slot reading the rows sees the new ones.
    nodes_ = std::move(nodes);
    Q_EMIT nodesChanged();
}

void WorktreesPanelStore::setLoading(bool loading)
{
    // With two overlapping builds the second start emits nothing, and the flag stays on until the
    // newest result is applied.
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    Q_EMIT loadingChanged();
}

} // namespace Kavrello
