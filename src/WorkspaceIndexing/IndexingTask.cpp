#include "WorkspaceIndexing/IndexingTask.h"

namespace WorkspaceIndexing {

std::shared_ptr<IndexingTask> IndexingTask::start(const CoordinatorThread& thread, const WorkspaceFileIndexingService& indexer,
    const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace, const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration& configuration)
{
    std::shared_ptr<IndexingTask> task(new IndexingTask(thread, indexer.index(workspace, configuration)));
    // The task keeps itself until its run has ended, so every waiter hears of it.
    thread.whenFinished(task->future_, [task] { task->finished(); });
    return task;
}

void IndexingTask::finished()
{
    // A result counts even when a cancellation came after it; a run without one was cancelled.
    if (future_.resultCount() > 0) {
        const WorkspaceIndexingResult result = future_.resultAt(0);
        if (result)
            outcome_ = WorkspaceIndexCompletionOutcome { WorkspaceIndexCompletionOutcome::Ready { *result } };
        else if (result.error().isCancellation)
            outcome_ = WorkspaceIndexCompletionOutcome { WorkspaceIndexCompletionOutcome::Cancelled {} };
        else
            outcome_ = WorkspaceIndexCompletionOutcome { WorkspaceIndexCompletionOutcome::Failed { result.error().description } };
    } else {
        outcome_ = WorkspaceIndexCompletionOutcome { WorkspaceIndexCompletionOutcome::Cancelled {} };
    }
    for (auto& waiter : std::exchange(waiters_, {}))
        waiter(*outcome_);
}

void IndexingTask::whenDone(std::function<void(const WorkspaceIndexCompletionOutcome&)> then)
{
    if (!outcome_) {
        waiters_.push_back(std::move(then));
        return;
    }
    thread_.post([self = shared_from_this(), then = std::move(then)] { then(*self->outcome_); });
}

} // namespace WorkspaceIndexing
