#pragma once

#include "WorkspaceIndexing/CoordinatorThread.h"
#include "WorkspaceIndexing/WorkspaceFileIndexingService.h"
#include "WorkspaceIndexing/WorkspaceIndexCompletion.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace WorkspaceIndexing {

// One indexing run as a coordinator holds it: the indexer's future and, once it has ended, its
// outcome. Several waiters may await one run. Lives and reports on the coordinator's thread.
class IndexingTask : public std::enable_shared_from_this<IndexingTask> {
public:
    static std::shared_ptr<IndexingTask> start(const CoordinatorThread& thread, const WorkspaceFileIndexingService& indexer,
        const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace, const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration& configuration);

    // Asks the run to stop; it still reports how it ended.
    void cancel() { future_.cancel(); }

    // Calls `then` with the outcome once the run has ended: queued on the coordinator's thread,
    // also when it has ended already.
    void whenDone(std::function<void(const WorkspaceIndexCompletionOutcome&)> then);

private:
    explicit IndexingTask(const CoordinatorThread& thread, QFuture<WorkspaceIndexingResult> future)
        : thread_(thread)
        , future_(std::move(future))
    {
    }
    void finished();

    const CoordinatorThread& thread_;
    QFuture<WorkspaceIndexingResult> future_;
    std::optional<WorkspaceIndexCompletionOutcome> outcome_;
    std::vector<std::function<void(const WorkspaceIndexCompletionOutcome&)>> waiters_;
};

} // namespace WorkspaceIndexing
