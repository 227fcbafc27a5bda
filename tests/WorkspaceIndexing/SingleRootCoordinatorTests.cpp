/*
 * Checks a coordinator that follows one root at a time, using a fake indexer whose runs are ended
 * by hand. The tests compare whole lists of published phases, so a publication too many, too few
 * or out of order fails. They wait for a run, end it by its number, and let the request end before
 * reading its recorder.
 */
#include "IndexingTestSupport.h"
#include "WorkspaceIndexing/WorkspaceIndexingCoordinator.h"

#include <gtest/gtest.h>

using namespace WorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using namespace IndexingTesting;
using EditorDomain::EditorLanguageIdentifier;
using Phase = WorkspaceIndexingPhase;

namespace {

const WorkspaceDescriptor App { { "a" }, "app", "/w/app" };
// Meant for a request that has ended: the count and the entries are read under separate locks, so
// an open request could still add to the list afterwards.
QList<Phase> phases(Recorder<WorkspaceIndexingState>& recorder)
{
    QList<Phase> list;
    for (size_t i = 0; i < recorder.count(); ++i)
        list.append(recorder.at(i).phase);
    return list;
}

} // namespace

TEST(WorkspaceIndexingCoordinator, PassesThroughTheLanguageServicePhasesAndReusesItsCache)
{
    auto indexer = std::make_shared<FakeIndexer>();
    WorkspaceIndexingCoordinator coordinator(indexer, 4);
    Recorder<WorkspaceIndexingState> published;
    QFuture<WorkspaceIndexingState> first = coordinator.index(App, Configuration, published.callback());
    ASSERT_TRUE(indexer->waitForRuns(1));
    indexer->finish(0, snapshotOf(App, "old.c"));
    EXPECT_EQ(resultOf(first), WorkspaceIndexingState::ready(snapshotOf(App, "old.c")));
    EXPECT_EQ(phases(published), (QList<Phase> { Phase::scanningFiles, Phase::startingLanguageServices, Phase::indexing, Phase::ready }));
    // The files are handed out with the second publication, two before ready, so they can be used
    // while the language services start.
    EXPECT_EQ(published.at(1).snapshot, snapshotOf(App, "old.c"));

    Recorder<WorkspaceIndexingState> again;
    QFuture<WorkspaceIndexingState> second = coordinator.index(App, Configuration, again.callback());
    ASSERT_TRUE(indexer->waitForRuns(2));
    indexer->finish(1, snapshotOf(App, "new.c"));
    resultOf(second);
    // With a cached snapshot the first publication is ready instead of scanning; the phases after
    // the scan then follow as before, and the last one carries the new files.
    EXPECT_EQ(phases(again), (QList<Phase> { Phase::ready, Phase::startingLanguageServices, Phase::indexing, Phase::ready }));
    EXPECT_EQ(again.at(0).snapshot, snapshotOf(App, "old.c"));
    EXPECT_EQ(again.at(3).snapshot, snapshotOf(App, "new.c"));

    // The same id under another root path does not take the cached snapshot.
    Recorder<WorkspaceIndexingState> moved;
    QFuture<WorkspaceIndexingState> third = coordinator.index({ App.id, "app", "/w/moved" }, Configuration, moved.callback());
    ASSERT_TRUE(indexer->waitForRuns(3));
    indexer->finish(2, std::unexpected(WorkspaceIndexingFailure::error("boom")));
    EXPECT_EQ(resultOf(third), WorkspaceIndexingState::failed("boom"));
    // A failed scan goes from scanning straight to failed, without the language service phases.
    EXPECT_EQ(phases(moved), (QList<Phase> { Phase::scanningFiles, Phase::failed }));
}

TEST(WorkspaceIndexingCoordinator, WorksWithoutACallbackAndCachesNothingAtCapacityZero)
{
    auto indexer = std::make_shared<FakeIndexer>();
    // A capacity below zero acts as zero.
    WorkspaceIndexingCoordinator coordinator(indexer, -1);
    for (size_t run = 0; run < 2; ++run) {
        Recorder<WorkspaceIndexingState> published;
        // The first round passes an empty callback, and the second records. The recorder belongs
        // to one round, so the request has to end within it, as the callback points at the
        // recorder.
        QFuture<WorkspaceIndexingState> call = coordinator.index(App, Configuration, run == 0 ? WorkspaceIndexingCoordinator::StateCallback {} : published.callback());
        ASSERT_TRUE(indexer->waitForRuns(run + 1));
        indexer->finish(run, snapshotOf(App, "x.c"));
        EXPECT_EQ(resultOf(call).phase, Phase::ready);
        if (run == 1) {
            // The same root was ready a round earlier; scanning instead of ready shows that
            // nothing of it was cached.
            EXPECT_EQ(published.at(0).phase, Phase::scanningFiles);
        }
    }
    Recorder<WorkspaceIndexingState> cancelled;
    // No run is open here, yet cancelling still publishes idle once and replaces the ready state.
    coordinator.cancelIndexing(cancelled.callback()).waitForFinished();
    EXPECT_EQ(phases(cancelled), QList<Phase> { Phase::idle });
    EXPECT_EQ(resultOf(coordinator.state()), WorkspaceIndexingState::idle());
}

TEST(WorkspaceIndexingCoordinator, ASupersededRequestPublishesNothingMoreAndLeavesTheNewerTaskCancellable)
{
    auto indexer = std::make_shared<FakeIndexer>();
    WorkspaceIndexingCoordinator coordinator(indexer, 4);
    const WorkspaceDescriptor other { { "b" }, "b", "/w/b" };
    Recorder<WorkspaceIndexingState> older;
    Recorder<WorkspaceIndexingState> newer;
    QFuture<WorkspaceIndexingState> first = coordinator.index(App, Configuration, older.callback());
    ASSERT_TRUE(indexer->waitForRuns(1));
    QFuture<WorkspaceIndexingState> second = coordinator.index(other, Configuration, newer.callback());
    ASSERT_TRUE(indexer->waitForRuns(2));
    // Starting the second request cancels the run of the first, though the two are for different
    // roots.
    EXPECT_TRUE(indexer->isCancelled(0));

    // The older run ends cancelled: its request answers without publishing idle.
    indexer->endCancelled(0);
    first.waitForFinished();
    EXPECT_EQ(phases(older), QList<Phase> { Phase::scanningFiles });

    // The newer task is still the current one: a cancellation reaches it.
    coordinator.cancelIndexing().waitForFinished();
    // This would fail if the older request, on ending, had cleared the record of the current task.
    EXPECT_TRUE(indexer->isCancelled(1));
    // The run ends with a result although it was cancelled; the request answers idle and the late
    // files are dropped.
    indexer->finish(1, snapshotOf(other, "late.c"));
    EXPECT_EQ(resultOf(second), WorkspaceIndexingState::idle());
    // The cancellation was given no callback, and the request's own callback is not told of idle
    // either.
    EXPECT_EQ(phases(newer), QList<Phase> { Phase::scanningFiles });
}
