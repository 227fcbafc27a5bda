/*
 * Drives a collection coordinator through a fake indexer whose runs the test ends by hand, and
 * checks the state a call returns along with the states its callback receives. A test lists roots
 * with index, waits until the fake has seen the run, ends that run by its number in start order,
 * and then takes the call's result, which would not come while the run is open. Run numbers and
 * publication counts keep growing through a test, so later numbers depend on the steps before
 * them. Waiting for a run and waiting for a publication are separate steps, as neither is taken to
 * have happened when index returns.
 */
#include "IndexingTestSupport.h"
#include "WorkspaceIndexing/WorkspaceIndexingCollectionCoordinator.h"

#include <gtest/gtest.h>

using namespace WorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using namespace IndexingTesting;
using EditorDomain::EditorLanguageIdentifier;
using State = WorkspaceIndexCollectionState;

namespace {

// The name is what follows the last slash, so "/w/app" gives "app", and a path ending in a slash
// would give an empty name. The id is independent of the path, which lets a test give two ids to
// one path or move one id to another path.
WorkspaceDescriptor root(const QString& id, const QString& path)
{
    return { { id }, path.section(u'/', -1), path };
}

// GoogleTest builds a new fixture for each test, so run numbers and recorded publications start
// from zero every time.
class CollectionCoordinatorTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeIndexer> indexer_ = std::make_shared<FakeIndexer>();
    Recorder<State> published_;
    // Declared last, so it is built after the indexer it takes and destroyed before the recorder,
    // whose callback holds a bare pointer to it. The 8 is the number of roots its snapshot cache
    // keeps.
    std::unique_ptr<WorkspaceIndexingCollectionCoordinator> coordinator_ =
        std::make_unique<WorkspaceIndexingCollectionCoordinator>(indexer_, 8);

    // Calls without a recorder all add to published_, so its count runs on across calls.
    // Overlapping calls pass a second recorder where the test has to tell whose callback was
    // reached.
    QFuture<State> index(const QList<WorkspaceDescriptor>& workspaces, Recorder<State>* recorder = nullptr)
    {
        return coordinator_->indexCollection(workspaces, Configuration, (recorder ? recorder : &published_)->callback());
    }
};

} // namespace

TEST_F(CollectionCoordinatorTest, IndexesEachRootPathOnceAndPublishesEveryChange)
{
    const WorkspaceDescriptor a = root("a", "/w/app");
    // Two ids for one path: the descriptor listed first stands for it. The whole-map comparison
    // below would fail if "a2" had an entry of its own.
    QFuture<State> call = index({ a, root("a2", "/w/app") });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    ASSERT_TRUE(published_.waitForCount(1));
    EXPECT_EQ(published_.at(0).states, (QHash<WorkspaceID, WorkspaceIndexingState> { { a.id, WorkspaceIndexingState::scanningFiles() } }));
    EXPECT_TRUE(published_.at(0).isIndexing());
    EXPECT_EQ(indexer_->workspace(0), a);

    indexer_->finish(0, snapshotOf(a, "x.c"));
    const State state = resultOf(call);
    EXPECT_EQ(state.states.value(a.id), WorkspaceIndexingState::ready(snapshotOf(a, "x.c")));
    EXPECT_EQ(state.snapshot.snapshots.keys(), QList<WorkspaceID> { a.id });
    // One publication when the call began and one when the run completed.
    EXPECT_EQ(published_.count(), 2u);
    EXPECT_EQ(published_.last(), state);
    EXPECT_EQ(indexer_->runCount(), 1u);

    // The same list again starts nothing and publishes once.
    EXPECT_EQ(resultOf(index({ a })), state);
    EXPECT_EQ(published_.count(), 3u);
    EXPECT_EQ(indexer_->runCount(), 1u);
}

TEST_F(CollectionCoordinatorTest, ShowsACachedSnapshotAtOnceAndRefreshesIt)
{
    const WorkspaceDescriptor a = root("a", "/w/app");
    QFuture<State> first = index({ a });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    indexer_->finish(0, snapshotOf(a, "old.c"));
    resultOf(first);

    // An empty list forgets every root, but not the cache.
    const State empty = resultOf(index({}));
    EXPECT_EQ(empty, State {});
    EXPECT_EQ(published_.last(), State {});

    QFuture<State> again = index({ a });
    ASSERT_TRUE(indexer_->waitForRuns(2));
    // The publications so far are scanning, ready, the emptied list and now the cached snapshot:
    // four to wait for, the last at index 3.
    ASSERT_TRUE(published_.waitForCount(4));
    EXPECT_EQ(published_.at(3).states.value(a.id), WorkspaceIndexingState::ready(snapshotOf(a, "old.c")));
    EXPECT_EQ(published_.at(3).snapshot.snapshots.value(a.id), snapshotOf(a, "old.c"));
    // Run 1 is still open here, yet the collection does not count as indexing, because the root
    // shows as ready from the cache.
    EXPECT_FALSE(published_.at(3).isIndexing());

    indexer_->finish(1, snapshotOf(a, "new.c"));
    EXPECT_EQ(resultOf(again).snapshot.snapshots.value(a.id), snapshotOf(a, "new.c"));
}

TEST_F(CollectionCoordinatorTest, ARefreshThatFailsKeepsTheSnapshotShown)
{
    const WorkspaceDescriptor a = root("a", "/w/app");
    QFuture<State> first = index({ a });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    indexer_->finish(0, snapshotOf(a, "old.c"));
    resultOf(first);
    // Without this empty list the next call would find the root ready and start no run, so there
    // would be no refresh to fail.
    resultOf(index({}));

    QFuture<State> again = index({ a });
    ASSERT_TRUE(indexer_->waitForRuns(2));
    indexer_->finish(1, std::unexpected(WorkspaceIndexingFailure::error("cannotEnumerateWorkspace(\"/w/app\")")));
    const State state = resultOf(again);
    // The failure goes into states while the old snapshot stays in the separate snapshots map, so
    // a root can be failed and still have content to show.
    EXPECT_EQ(state.states.value(a.id), WorkspaceIndexingState::failed("cannotEnumerateWorkspace(\"/w/app\")"));
    EXPECT_EQ(state.snapshot.snapshots.value(a.id), snapshotOf(a, "old.c"));
}

TEST_F(CollectionCoordinatorTest, OverlappingCallsShareARunAndApplyItOnce)
{
    const WorkspaceDescriptor a = root("a", "/w/app");
    Recorder<State> second;
    QFuture<State> one = index({ a });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    QFuture<State> two = index({ a }, &second);
    // The second call's own publication shows that it was taken in while run 0 was open. If the
    // run ended first, this would be a repeated list and not an overlap.
    ASSERT_TRUE(second.waitForCount(1));
    EXPECT_EQ(indexer_->runCount(), 1u);

    indexer_->finish(0, snapshotOf(a, "x.c"));
    const State fromOne = resultOf(one);
    const State fromTwo = resultOf(two);
    EXPECT_EQ(fromOne, fromTwo);
    EXPECT_EQ(fromOne.states.value(a.id).phase, WorkspaceIndexingPhase::ready);
    // One initial publication each, and the completion published by one of them.
    EXPECT_EQ(published_.count() + second.count(), 3u);
}

TEST_F(CollectionCoordinatorTest, ARootDroppedWhileAwaitedIsCancelledAndItsLateResultIgnored)
{
    const WorkspaceDescriptor a = root("a", "/w/a");
    const WorkspaceDescriptor b = root("b", "/w/b");
    QFuture<State> first = index({ a, b });
    // Runs start in list order, so run 0 belongs to a and run 1 to b.
    ASSERT_TRUE(indexer_->waitForRuns(2));
    Recorder<State> second;
    QFuture<State> dropping = index({ b }, &second);
    ASSERT_TRUE(second.waitForCount(1));
    EXPECT_TRUE(indexer_->isCancelled(0));
    EXPECT_FALSE(indexer_->isCancelled(1));
    EXPECT_FALSE(second.at(0).states.contains(a.id));

    // The dropped run finishes anyway: nothing of it is applied or published.
    const size_t before = published_.count() + second.count();
    indexer_->finish(0, snapshotOf(a, "late.c"));
    indexer_->finish(1, snapshotOf(b, "b.c"));
    const State state = resultOf(first);
    // The first call listed both roots but answers with the collection as it is when it ends, so a
    // is gone from its result too.
    EXPECT_EQ(resultOf(dropping), state);
    EXPECT_EQ(state.states.keys(), QList<WorkspaceID> { b.id });
    EXPECT_EQ(state.snapshot.snapshots.keys(), QList<WorkspaceID> { b.id });
    EXPECT_EQ(published_.count() + second.count(), before + 1);
}

TEST_F(CollectionCoordinatorTest, TheCacheKeepsTheEightRootsUsedLast)
{
    QList<WorkspaceDescriptor> roots;
    // Nine roots, one more than the cache holds. Each is listed alone and finished before the
    // next, so the order of use is r0 to r8, and r1 to r8 remain.
    for (int i = 0; i < 9; ++i) {
        roots.append(root(QStringLiteral("r%1").arg(i), QStringLiteral("/w/r%1").arg(i)));
        QFuture<State> call = index({ roots.last() });
        ASSERT_TRUE(indexer_->waitForRuns(static_cast<size_t>(i + 1)));
        indexer_->finish(static_cast<size_t>(i), snapshotOf(roots.last(), "f.c"));
        resultOf(call);
    }
    // r0 went out at the ninth completion. Shown again, r1 counts as used, so r0's next completion
    // pushes out r2 instead.
    auto relist = [&](int i, size_t run) {
        // The count is taken before the call because last() would otherwise still read the
        // previous call's state. The phase is read before the run is finished, as the completion
        // would publish ready and hide a cache miss. EXPECT is used since the ASSERT macros return
        // without a value, which a lambda returning a phase cannot do.
        const size_t published = published_.count();
        QFuture<State> call = index({ roots[i] });
        EXPECT_TRUE(published_.waitForCount(published + 1));
        const WorkspaceIndexingPhase shown = published_.last().states.value(roots[i].id).phase;
        EXPECT_TRUE(indexer_->waitForRuns(run + 1));
        indexer_->finish(run, snapshotOf(roots[i], "f.c"));
        resultOf(call);
        return shown;
    };
    // Oldest first, the cache holds r1 to r8. Showing r1 moves it to the end, so r0's completion
    // pushes out r2 and leaves r3 to r8, r1, r0.
    EXPECT_EQ(relist(1, 9), WorkspaceIndexingPhase::ready);
    EXPECT_EQ(relist(0, 10), WorkspaceIndexingPhase::scanningFiles);
    EXPECT_EQ(relist(1, 11), WorkspaceIndexingPhase::ready);
    // r2 is scanned afresh, and its completion pushes out r3, then the oldest, which is why the
    // next line sees r3 scanning as well.
    EXPECT_EQ(relist(2, 12), WorkspaceIndexingPhase::scanningFiles);
    EXPECT_EQ(relist(3, 13), WorkspaceIndexingPhase::scanningFiles);
}

TEST_F(CollectionCoordinatorTest, ANegativeCapacityCachesNothing)
{
    // A capacity below zero acts as zero: the root still becomes ready for its own call, but once
    // the list has been emptied, listing it again starts from scanning.
    coordinator_ = std::make_unique<WorkspaceIndexingCollectionCoordinator>(indexer_, -3);
    const WorkspaceDescriptor a = root("a", "/w/app");
    QFuture<State> first = index({ a });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    indexer_->finish(0, snapshotOf(a, "x.c"));
    EXPECT_EQ(resultOf(first).states.value(a.id).phase, WorkspaceIndexingPhase::ready);
    resultOf(index({}));
    const size_t published = published_.count();
    QFuture<State> again = index({ a });
    ASSERT_TRUE(published_.waitForCount(published + 1));
    EXPECT_EQ(published_.last().states.value(a.id), WorkspaceIndexingState::scanningFiles());
    ASSERT_TRUE(indexer_->waitForRuns(2));
    indexer_->finish(1, snapshotOf(a, "x.c"));
    resultOf(again);
}

TEST_F(CollectionCoordinatorTest, CancellingMakesRootsIdleAndKeepsWhatWasShown)
{
    const WorkspaceDescriptor a = root("a", "/w/a");
    const WorkspaceDescriptor b = root("b", "/w/b");
    QFuture<State> first = index({ a, b });
    ASSERT_TRUE(indexer_->waitForRuns(2));
    indexer_->finish(0, snapshotOf(a, "a.c"));
    // The second publication is a's completion. Cancelling before it could still catch a as
    // running and make it idle instead of ready.
    ASSERT_TRUE(published_.waitForCount(2));

    // With no ids and no callback: every running task, silently.
    const size_t published = published_.count();
    coordinator_->cancelIndexing().waitForFinished();
    EXPECT_TRUE(indexer_->isCancelled(1));
    indexer_->endCancelled(1);
    State state = resultOf(first);
    EXPECT_EQ(published_.count(), published);
    EXPECT_EQ(state.states.value(a.id).phase, WorkspaceIndexingPhase::ready);
    EXPECT_EQ(state.states.value(b.id), WorkspaceIndexingState::idle());

    Recorder<State> cancelled;
    // One id whose run is over and one that was not listed: a single publication covers both. The
    // unknown id gains an idle entry instead of being skipped, and a's snapshot stays.
    coordinator_->cancelIndexing(QSet<WorkspaceID> { a.id, WorkspaceID { "never" } }, cancelled.callback()).waitForFinished();
    ASSERT_EQ(cancelled.count(), 1u);
    EXPECT_EQ(cancelled.at(0).states.value(WorkspaceID { "never" }), WorkspaceIndexingState::idle());
    EXPECT_EQ(cancelled.at(0).snapshot.snapshots.value(a.id), snapshotOf(a, "a.c"));

    // Listed again: a stays idle with its snapshot, b (never finished) is indexed again.
    QFuture<State> again = index({ a, b });
    ASSERT_TRUE(indexer_->waitForRuns(3));
    EXPECT_EQ(indexer_->workspace(2), b);
    indexer_->finish(2, snapshotOf(b, "b.c"));
    state = resultOf(again);
    EXPECT_EQ(state.states.value(a.id), WorkspaceIndexingState::idle());
    EXPECT_EQ(state.snapshot.snapshots.value(a.id), snapshotOf(a, "a.c"));
    EXPECT_EQ(state.states.value(b.id).phase, WorkspaceIndexingPhase::ready);
    EXPECT_EQ(indexer_->runCount(), 3u);
}

TEST_F(CollectionCoordinatorTest, ARootMovedUnderItsIdIsIndexedAgainKeepingItsStateMeanwhile)
{
    const WorkspaceDescriptor before = root("x", "/w/one");
    const WorkspaceDescriptor after = root("x", "/w/two");
    QFuture<State> first = index({ before });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    indexer_->finish(0, snapshotOf(before, "a.c"));
    resultOf(first);

    QFuture<State> moved = index({ after });
    ASSERT_TRUE(indexer_->waitForRuns(2));
    // Scanning and ready came from the first call, so the third publication is the moved root's
    // first. It still carries the snapshot of the old path, filed under the shared id, until run 1
    // replaces it.
    ASSERT_TRUE(published_.waitForCount(3));
    EXPECT_EQ(published_.last().states.value(after.id), WorkspaceIndexingState::ready(snapshotOf(before, "a.c")));
    indexer_->finish(1, snapshotOf(after, "b.c"));
    EXPECT_EQ(resultOf(moved).snapshot.snapshots.value(after.id), snapshotOf(after, "b.c"));
}

TEST_F(CollectionCoordinatorTest, CallsInterleaveWhileACallbackIsAwaited)
{
    const WorkspaceDescriptor a = root("a", "/w/a");
    // Must be set before the call, because the recorder looks at it when its callback is entered.
    // The state is recorded before the callback is held, so the wait below does not depend on the
    // release.
    published_.hold(true);
    QFuture<State> first = index({ a });
    ASSERT_TRUE(published_.waitForCount(1));
    // The first call waits on its callback; a cancellation runs meanwhile and supersedes its run.
    coordinator_->cancelIndexing(QSet<WorkspaceID> { a.id }).waitForFinished();
    // Turning holding off affects later callbacks; the one already held goes on when it is
    // released.
    published_.hold(false);
    published_.release();
    // The run has to be started by now, as the fake throws for a run number it does not know.
    indexer_->finish(0, snapshotOf(a, "x.c"));
    const State state = resultOf(first);
    EXPECT_EQ(state.states.value(a.id), WorkspaceIndexingState::idle());
    EXPECT_FALSE(state.snapshot.snapshots.contains(a.id));
    // The cancellation had no callback and the superseded run publishes nothing, so the held
    // publication remains the single one.
    EXPECT_EQ(published_.count(), 1u);
}

TEST_F(CollectionCoordinatorTest, DestroyingTheCoordinatorCancelsItsRunsAndEndsWaitingCalls)
{
    QFuture<State> waiting = index({ root("a", "/w/a") });
    ASSERT_TRUE(indexer_->waitForRuns(1));
    // Past this point the call has made its first publication and run 0 is still open, so
    // destruction meets a call with its work unfinished.
    ASSERT_TRUE(published_.waitForCount(1));
    coordinator_.reset();
    EXPECT_TRUE(indexer_->isCancelled(0));
    // Waited on directly, because resultOf reports a test failure for a future that ends without a
    // result, which is what is expected here.
    waiting.waitForFinished();
    EXPECT_TRUE(waiting.isCanceled());
    EXPECT_EQ(waiting.resultCount(), 0);
    // The run ending later reaches nothing.
    indexer_->endCancelled(0);
}
