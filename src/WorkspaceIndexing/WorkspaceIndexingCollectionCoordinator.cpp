/*
 * Runs at most one current indexing task per workspace and merges the results into one state on a
 * worker thread. A call to indexCollection is posted to that thread, where start drops and
 * launches tasks, await registers the call with the running ones, and handleArrived passes each
 * completion to apply before awaiting the caller's callback. The containers carry no lock, so code
 * that touches them has to run on the coordinator thread. A task and its generation are entered
 * and removed together, and a completion counts only while its generation is still on record.
 */
#include "WorkspaceIndexing/WorkspaceIndexingCollectionCoordinator.h"
#include "Common/Overloaded.h"

#include "WorkspaceIndexing/CoordinatorThread.h"
#include "WorkspaceIndexing/IndexingTask.h"
#include "WorkspaceIndexing/WorkspaceSnapshotCache.h"

#include <QPromise>

#include <deque>

namespace WorkspaceIndexing {

using namespace WorkspaceIndexingDomain;

namespace {

using Common::Overloaded;

} // namespace

class WorkspaceIndexingCollectionCoordinator::Actor {
public:
    Actor(std::shared_ptr<const WorkspaceFileIndexingService> indexer, qint64 maximumCachedSnapshots)
        : indexer_(std::move(indexer))
        , cache_(maximumCachedSnapshots)
    {
    }

    ~Actor()
    {
        // Done in the destructor body, while the members are still alive: the callback walks
        // tasks_, and posted work holds a bare pointer to this object. The as_const keeps the loop
        // from detaching the hash.
        thread_.stop([this] {
            for (const auto& task : std::as_const(tasks_))
                task->cancel();
        });
    }

    // One call of indexCollection while it waits.
    struct Call {
        QPromise<WorkspaceIndexCollectionState> promise;
        StateCallback callback;
        // Completions this call registered for and has not yet taken off the queue; the count
        // falls on removal, not on arrival.
        qsizetype remaining = 0;
        std::deque<WorkspaceIndexCompletion> arrived;
        // True while this call's callback is awaited. Completions that arrive meanwhile stay in
        // the queue.
        bool publishing = false;
    };

    CoordinatorThread thread_ { QStringLiteral("WorkspaceIndexing") };

    QFuture<WorkspaceIndexCollectionState> state()
    {
        return thread_.call<WorkspaceIndexCollectionState>([this] { return state_; });
    }

    QFuture<WorkspaceIndexCollectionState> indexCollection(QList<WorkspaceDescriptor> workspaces, WorkspaceIndexingConfiguration configuration,
        StateCallback callback)
    {
        auto call = std::make_shared<Call>();
        call->callback = std::move(callback);
        call->promise.start();
        QFuture<WorkspaceIndexCollectionState> future = call->promise.future();
        thread_.post([this, call, workspaces = std::move(workspaces), configuration = std::move(configuration)] {
            start(call, workspaces, configuration);
        });
        return future;
    }

    QFuture<void> cancelIndexing(std::optional<QSet<WorkspaceID>> ids, StateCallback callback)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        thread_.post([this, promise, ids = std::move(ids), callback = std::move(callback)] {
            // No set at all means every running task, while an empty set cancels nothing and still
            // publishes. The keys are copied into a list, so the loop can remove from tasks_. An
            // id that is given without a running task becomes idle too.
            const QList<WorkspaceID> cancelled = ids ? QList<WorkspaceID>(ids->cbegin(), ids->cend()) : tasks_.keys();
            for (const WorkspaceID& id : cancelled) {
                if (const auto task = tasks_.constFind(id); task != tasks_.cend())
                    (*task)->cancel();
                tasks_.remove(id);
                // With the generation gone, a completion that still comes in from the cancelled
                // run is rejected by apply and cannot overwrite the idle state. A snapshot already
                // shown stays in the state.
                generations_.remove(id);
                state_.states.insert(id, WorkspaceIndexingState::idle());
            }
            publish(callback, [promise] { promise->finish(); });
        });
        return promise->future();
    }

    QFuture<void> run(std::function<void()> work) { return thread_.call<void>(std::move(work)); }

    WorkspaceSnapshotCache& cache() { return cache_; }

private:
    // Awaits the callback with the current state, if there is one, then goes on with `then`.
    void publish(const StateCallback& callback, std::function<void()> then) { thread_.publish(callback, state_, std::move(then)); }

    void start(const std::shared_ptr<Call>& call, const QList<WorkspaceDescriptor>& given, const WorkspaceIndexingConfiguration& configuration)
    {
        // The first descriptor of each root path counts.
        QList<WorkspaceDescriptor> workspaces;
        QSet<QString> seenPaths;
        for (const WorkspaceDescriptor& workspace : given) {
            if (!seenPaths.contains(workspace.rootPath)) {
                seenPaths.insert(workspace.rootPath);
                workspaces.append(workspace);
            }
        }
        QSet<WorkspaceID> requested;
        for (const WorkspaceDescriptor& workspace : workspaces)
            requested.insert(workspace.id);

        // Roots no longer listed go; their cached snapshots stay.
        QSet<WorkspaceID> known;
        // No single container knows every root: a finished one has a state and perhaps a snapshot
        // but no task, so the keys of all four are joined.
        for (const QList<WorkspaceID>& keys : { tasks_.keys(), generations_.keys(), state_.states.keys(), state_.snapshot.snapshots.keys() })
            known.unite(QSet<WorkspaceID>(keys.cbegin(), keys.cend()));
        for (const WorkspaceID& id : known) {
            if (requested.contains(id))
                continue;
            if (const auto task = tasks_.constFind(id); task != tasks_.cend())
                (*task)->cancel();
            tasks_.remove(id);
            generations_.remove(id);
            state_.states.remove(id);
            state_.snapshot.snapshots.remove(id);
        }

        for (const WorkspaceDescriptor& workspace : workspaces) {
            // A running task is kept with the configuration it was started with; await lets this
            // call wait for it as well.
            if (tasks_.contains(workspace.id))
                continue;
            const auto shown = state_.snapshot.snapshots.constFind(workspace.id);
            // The path is compared as well as the id, so a root that moved to another folder is
            // indexed again.
            if (shown != state_.snapshot.snapshots.cend() && shown->workspace.rootPath == workspace.rootPath)
                continue;
            // A cached snapshot is shown at once and refreshed all the same.
            if (auto cached = cache_.snapshot(workspace.id, workspace.rootPath)) {
                state_.snapshot.snapshots.insert(workspace.id, *cached);
                state_.states.insert(workspace.id, WorkspaceIndexingState::ready(*cached));
            }
            // A fresh token for each run sets it apart from earlier runs of the same root, whose
            // completions may still arrive.
            generations_.insert(workspace.id, QUuid::createUuid());
            // A root that has a snapshot to show is not switched to scanning, so a refresh behind
            // a cached snapshot leaves it ready.
            if (!state_.snapshot.snapshots.contains(workspace.id))
                state_.states.insert(workspace.id, WorkspaceIndexingState::scanningFiles());
            tasks_.insert(workspace.id, IndexingTask::start(thread_, *indexer_, workspace, configuration));
        }

        // Waiting begins only after the callback is done. Other calls may change tasks_ in
        // between, which is why await looks each root up again instead of being handed the tasks.
        publish(call->callback, [this, call, workspaces] { await(call, workspaces); });
    }

    // Waits for every listed root that has a running task, tasks of earlier calls included.
    void await(const std::shared_ptr<Call>& call, const QList<WorkspaceDescriptor>& workspaces)
    {
        for (const WorkspaceDescriptor& workspace : workspaces) {
            const auto task = tasks_.constFind(workspace.id);
            const auto generation = generations_.constFind(workspace.id);
            if (task == tasks_.cend() || generation == generations_.cend())
                continue;
            // The task holds the call through its waiter, never the other way round: a coordinator
            // destroyed mid-call frees both and the call's future ends cancelled.
            ++call->remaining;
            (*task)->whenDone([this, call, id = workspace.id, generation = *generation](const WorkspaceIndexCompletionOutcome& outcome) {
                call->arrived.push_back({ id, generation, outcome });
                handleArrived(call);
            });
        }
        // Needed when no task was registered: nothing else would call handleArrived, and the
        // call's future would never finish.
        handleArrived(call);
    }

    // Applies the completions of one call in the order they arrived, one at a time, awaiting the
    // callback after each that changed the state.
    void handleArrived(const std::shared_ptr<Call>& call)
    {
        // With two roots, the first completion is applied and its callback awaited; if the second
        // arrives then, it is queued and this loop does not run. Once the callback is done, the
        // continuation clears the flag and comes back here for the second.
        while (!call->publishing && !call->arrived.empty()) {
            const WorkspaceIndexCompletion completion = std::move(call->arrived.front());
            call->arrived.pop_front();
            // Counted down before apply decides, so a rejected completion also releases the call
            // that waits for it.
            --call->remaining;
            if (!apply(completion) || !call->callback)
                continue;
            // Set before publishing, since the continuation is what clears it.
            call->publishing = true;
            publish(call->callback, [this, call] {
                call->publishing = false;
                handleArrived(call);
            });
        }
        // This point can be reached again after the call has ended, so the isFinished test keeps
        // the result from being added twice. The answer is the state as it is now, including
        // changes made by other calls.
        if (!call->publishing && call->arrived.empty() && call->remaining == 0 && !call->promise.future().isFinished()) {
            call->promise.addResult(state_);
            call->promise.finish();
        }
    }

    // False for a completion of a run that is no longer the root's current one.
    bool apply(const WorkspaceIndexCompletion& completion)
    {
        const WorkspaceID& id = completion.workspaceID;
        const auto generation = generations_.constFind(id);
        if (generation == generations_.cend() || *generation != completion.generation)
            return false;
        std::visit(Overloaded {
                       [&](const WorkspaceIndexCompletionOutcome::Ready& ready) {
                           cache_.store(ready.snapshot);
                           state_.snapshot.snapshots.insert(id, ready.snapshot);
                           state_.states.insert(id, WorkspaceIndexingState::ready(ready.snapshot));
                       },
                       [&](const WorkspaceIndexCompletionOutcome::Failed& failed) {
                           // Only the state changes on failure or cancellation; a snapshot shown
                           // earlier stays, and nothing is stored in the cache.
                           state_.states.insert(id, WorkspaceIndexingState::failed(failed.message));
                       },
                       [&](const WorkspaceIndexCompletionOutcome::Cancelled&) { state_.states.insert(id, WorkspaceIndexingState::idle()); },
                   },
            completion.outcome.value);
        // Removing both entries marks the root as no longer running, so a later indexCollection
        // can start a new task for it.
        tasks_.remove(id);
        generations_.remove(id);
        return true;
    }

    std::shared_ptr<const WorkspaceFileIndexingService> indexer_;
    WorkspaceSnapshotCache cache_;
    QHash<WorkspaceID, std::shared_ptr<IndexingTask>> tasks_;
    QHash<WorkspaceID, QUuid> generations_;
    WorkspaceIndexCollectionState state_;
};

WorkspaceIndexingCollectionCoordinator::WorkspaceIndexingCollectionCoordinator(std::shared_ptr<const WorkspaceFileIndexingService> indexer,
    qint64 maximumCachedSnapshots)
    : actor_(std::make_unique<Actor>(std::move(indexer), maximumCachedSnapshots))
{
}

// Defined here because unique_ptr needs the complete Actor type to delete it, and the header only
// declares that class.
WorkspaceIndexingCollectionCoordinator::~WorkspaceIndexingCollectionCoordinator() = default;

QFuture<WorkspaceIndexCollectionState> WorkspaceIndexingCollectionCoordinator::state() const
{
    return actor_->state();
}

QFuture<WorkspaceIndexCollectionState> WorkspaceIndexingCollectionCoordinator::indexCollection(QList<WorkspaceDescriptor> workspaces,
    WorkspaceIndexingConfiguration configuration, StateCallback onStateChange)
{
    return actor_->indexCollection(std::move(workspaces), std::move(configuration), std::move(onStateChange));
}

QFuture<void> WorkspaceIndexingCollectionCoordinator::cancelIndexing(std::optional<QSet<WorkspaceID>> workspaces, StateCallback onStateChange)
{
    return actor_->cancelIndexing(std::move(workspaces), std::move(onStateChange));
}

QFuture<void> WorkspaceIndexingCollectionCoordinator::markSnapshotUsed(WorkspaceID workspace)
{
    // Posted like the rest of the work, because start reads the same cache and apply stores into
    // it on the coordinator thread.
    return actor_->run([this, workspace] { actor_->cache().markSnapshotUsed(workspace); });
}

QFuture<void> WorkspaceIndexingCollectionCoordinator::evictSnapshotsOverLimit()
{
    return actor_->run([this] { actor_->cache().evictSnapshotsOverLimit(); });
}

} // namespace WorkspaceIndexing
