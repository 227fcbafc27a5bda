#pragma once

#include "FileSystemInfrastructure/TempTree.h"
#include "WorkspaceIndexing/WorkspaceFileIndexingService.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionState.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingConfiguration.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace IndexingTesting {

using namespace std::chrono_literals;

using ::TempTree; // the file-system suite's temporary folder

// Waits for a condition another thread makes true; the limit is a safety net for a broken build,
// not a timing a test relies on.
template <typename Condition>
bool waitFor(std::mutex& mutex, std::condition_variable& changed, Condition&& condition)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, condition);
}

// An indexer whose runs the test ends by hand, in any order.
class FakeIndexer final : public WorkspaceIndexing::WorkspaceFileIndexingService {
public:
    QFuture<WorkspaceIndexing::WorkspaceIndexingResult> index(const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace,
        const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration&) const override
    {
        auto promise = std::make_shared<QPromise<WorkspaceIndexing::WorkspaceIndexingResult>>();
        promise->start();
        std::lock_guard lock(mutex_);
        runs_.push_back({ workspace, promise });
        changed_.notify_all();
        return promise->future();
    }

    // Waits until at least `count` runs have started.
    bool waitForRuns(size_t count) const
    {
        return waitFor(mutex_, changed_, [&] { return runs_.size() >= count; });
    }
    size_t runCount() const
    {
        std::lock_guard lock(mutex_);
        return runs_.size();
    }
    WorkspaceIndexingDomain::WorkspaceDescriptor workspace(size_t run) const
    {
        std::lock_guard lock(mutex_);
        return runs_.at(run).workspace;
    }
    bool isCancelled(size_t run) const
    {
        std::lock_guard lock(mutex_);
        return runs_.at(run).promise->isCanceled();
    }
    // Ends a run with a result, as an indexer that finished before it noticed a cancellation.
    void finish(size_t run, WorkspaceIndexing::WorkspaceIndexingResult result) const
    {
        std::shared_ptr<QPromise<WorkspaceIndexing::WorkspaceIndexingResult>> promise;
        {
            std::lock_guard lock(mutex_);
            promise = runs_.at(run).promise;
        }
        promise->addResult(std::move(result));
        promise->finish();
    }
    // Ends a run the way a cancelled indexer does: without a result.
    void endCancelled(size_t run) const
    {
        std::lock_guard lock(mutex_);
        runs_.at(run).promise->finish();
    }

private:
    struct Run {
        WorkspaceIndexingDomain::WorkspaceDescriptor workspace;
        std::shared_ptr<QPromise<WorkspaceIndexing::WorkspaceIndexingResult>> promise;
    };
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<Run> runs_;
};

// Records every published state; each callback can be held until the test lets it go on.
template <typename State>
class Recorder {
public:
    std::function<QFuture<void>(State)> callback()
    {
        return [this](State state) {
            std::lock_guard lock(mutex_);
            states_.push_back(std::move(state));
            changed_.notify_all();
            if (!holding_)
                return QtFuture::makeReadyFuture();
            held_.push_back(std::make_shared<QPromise<void>>());
            held_.back()->start();
            return held_.back()->future();
        };
    }

    void hold(bool holding)
    {
        std::lock_guard lock(mutex_);
        holding_ = holding;
    }
    // Lets the oldest held callback return.
    void release()
    {
        std::shared_ptr<QPromise<void>> promise;
        {
            std::lock_guard lock(mutex_);
            ASSERT_FALSE(held_.empty());
            promise = held_.front();
            held_.erase(held_.begin());
        }
        promise->finish();
    }
    bool waitForCount(size_t count)
    {
        return waitFor(mutex_, changed_, [&] { return states_.size() >= count; });
    }
    size_t count()
    {
        std::lock_guard lock(mutex_);
        return states_.size();
    }
    State at(size_t index)
    {
        std::lock_guard lock(mutex_);
        return states_.at(index);
    }
    State last()
    {
        std::lock_guard lock(mutex_);
        return states_.back();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> states_;
    std::vector<std::shared_ptr<QPromise<void>>> held_;
    bool holding_ = false;
};

// Waits for a future on a thread that runs no event loop the future needs.
template <typename T>
T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    if (future.resultCount() == 0) {
        ADD_FAILURE() << "the future ended without a result";
        return T {};
    }
    return future.result();
}

// The indexing configuration the coordinator tests run with.
inline const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration Configuration(
    WorkspaceIndexingDomain::WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames(), 512000, 4000, 4);

// A snapshot of a root with one file, named so two snapshots of one root can be told apart.
inline WorkspaceIndexingDomain::WorkspaceIndexSnapshot snapshotOf(const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace, const QString& file)
{
    return WorkspaceIndexingDomain::WorkspaceIndexSnapshot(
        workspace, { { workspace.rootPath + u'/' + file, file, EditorDomain::EditorLanguageIdentifier::c, 1 } }, {}, 0);
}

} // namespace IndexingTesting
