#include "WorkspaceIndexing/WorkspaceIndexingCoordinator.h"

#include "WorkspaceIndexing/CoordinatorThread.h"
#include "WorkspaceIndexing/IndexingTask.h"
#include "WorkspaceIndexing/WorkspaceSnapshotCache.h"

#include <QPromise>

namespace WorkspaceIndexing {

using namespace WorkspaceIndexingDomain;

class WorkspaceIndexingCoordinator::Actor {
public:
    Actor(std::shared_ptr<const WorkspaceFileIndexingService> indexer, qint64 maximumCachedSnapshots)
        : indexer_(std::move(indexer))
        , cache_(maximumCachedSnapshots)
    {
    }

    ~Actor()
    {
        thread_.stop([this] {
            if (currentTask_)
                currentTask_->cancel();
        });
    }

    CoordinatorThread thread_ { QStringLiteral("WorkspaceIndexing") };

    QFuture<WorkspaceIndexingState> state()
    {
        return thread_.call<WorkspaceIndexingState>([this] { return state_; });
    }

    QFuture<WorkspaceIndexingState> index(WorkspaceDescriptor workspace, WorkspaceIndexingConfiguration configuration, StateCallback callback)
    {
        auto promise = std::make_shared<QPromise<WorkspaceIndexingState>>();
        promise->start();
        thread_.post([=, this] {
            if (currentTask_)
                currentTask_->cancel();
            const QUuid generation = QUuid::createUuid();
            generation_ = generation;
            const std::optional<WorkspaceIndexSnapshot> cached = cache_.snapshot(workspace.id, workspace.rootPath);
            state_ = cached ? WorkspaceIndexingState::ready(*cached) : WorkspaceIndexingState::scanningFiles();
            publish(callback, [=, this] {
                // A newer request or a cancellation came while the callback ran.
                if (generation_ != generation)
                    return finish(*promise);
                auto task = IndexingTask::start(thread_, *indexer_, workspace, configuration);
                currentTask_ = task;
                task->whenDone([=, this](const WorkspaceIndexCompletionOutcome& outcome) { handle(outcome, generation, callback, promise); });
            });
        });
        return promise->future();
    }

    QFuture<void> cancelIndexing(StateCallback callback)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        thread_.post([=, this] {
            if (currentTask_)
                currentTask_->cancel();
            currentTask_.reset();
            generation_ = QUuid();
            state_ = WorkspaceIndexingState::idle();
            publish(callback, [promise] { promise->finish(); });
        });
        return promise->future();
    }

    QFuture<void> run(std::function<void()> work) { return thread_.call<void>(std::move(work)); }

    WorkspaceSnapshotCache& cache() { return cache_; }

private:
    void finish(QPromise<WorkspaceIndexingState>& promise)
    {
        promise.addResult(state_);
        promise.finish();
    }

    void publish(const StateCallback& callback, std::function<void()> then) { thread_.publish(callback, state_, std::move(then)); }

    // Publishes the states in turn while the request is still the current one.
    void publishInTurn(QList<WorkspaceIndexingState> states, QUuid generation, StateCallback callback,
        std::shared_ptr<QPromise<WorkspaceIndexingState>> promise)
    {
        if (generation_ != generation)
            return finish(*promise);
        if (states.isEmpty()) {
            currentTask_.reset();
            generation_ = QUuid();
            return finish(*promise);
        }
        state_ = states.takeFirst();
        publish(callback, [=, this] { publishInTurn(states, generation, callback, promise); });
    }

    void handle(const WorkspaceIndexCompletionOutcome& outcome, QUuid generation, const StateCallback& callback,
        const std::shared_ptr<QPromise<WorkspaceIndexingState>>& promise)
    {
        if (generation_ != generation)
            return finish(*promise);
        QList<WorkspaceIndexingState> states;
        if (const auto* ready = std::get_if<WorkspaceIndexCompletionOutcome::Ready>(&outcome.value)) {
            cache_.store(ready->snapshot);
            states = { WorkspaceIndexingState::startingLanguageServices(ready->snapshot), WorkspaceIndexingState::indexing(ready->snapshot),
                WorkspaceIndexingState::ready(ready->snapshot) };
        } else if (const auto* failed = std::get_if<WorkspaceIndexCompletionOutcome::Failed>(&outcome.value)) {
            states = { WorkspaceIndexingState::failed(failed->message) };
        } else {
            states = { WorkspaceIndexingState::idle() };
        }
        publishInTurn(std::move(states), generation, callback, promise);
    }

    std::shared_ptr<const WorkspaceFileIndexingService> indexer_;
    WorkspaceSnapshotCache cache_;
    std::shared_ptr<IndexingTask> currentTask_;
    QUuid generation_;
    WorkspaceIndexingState state_;
};

WorkspaceIndexingCoordinator::WorkspaceIndexingCoordinator(std::shared_ptr<const WorkspaceFileIndexingService> indexer,
    qint64 maximumCachedSnapshots)
    : actor_(std::make_unique<Actor>(std::move(indexer), maximumCachedSnapshots))
{
}

WorkspaceIndexingCoordinator::~WorkspaceIndexingCoordinator() = default;

QFuture<WorkspaceIndexingState> WorkspaceIndexingCoordinator::state() const
{
    return actor_->state();
}

QFuture<WorkspaceIndexingState> WorkspaceIndexingCoordinator::index(WorkspaceDescriptor workspace, WorkspaceIndexingConfiguration configuration,
    StateCallback onStateChange)
{
    return actor_->index(std::move(workspace), std::move(configuration), std::move(onStateChange));
}

QFuture<void> WorkspaceIndexingCoordinator::cancelIndexing(StateCallback onStateChange)
{
    return actor_->cancelIndexing(std::move(onStateChange));
}

QFuture<void> WorkspaceIndexingCoordinator::markSnapshotUsed(WorkspaceID workspace)
{
    return actor_->run([this, workspace] { actor_->cache().markSnapshotUsed(workspace); });
}

QFuture<void> WorkspaceIndexingCoordinator::evictSnapshotsOverLimit()
{
    return actor_->run([this] { actor_->cache().evictSnapshotsOverLimit(); });
}

} // namespace WorkspaceIndexing
