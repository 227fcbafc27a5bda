#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/SerialExecutor.h"

#include "PtyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Marrowick;
using namespace MarrowickTest;

namespace {

struct DeliveryHarness {
    // Batched delivery driven by hand: the test plays the reader and owns the clock.
    DeliveryHarness()
    {
        process = std::make_shared<InspectableProcess>(&delegate, executor);
        process->fakeNow = 0;
    }

    void enqueue(int first, int count)
    {
        for (int i = first; i < first + count; ++i) {
            process->enqueueReceivedChunk({static_cast<uint8_t>(i)});
        }
    }
    // Runs one queued turn; false when none was queued.
    bool runTurn()
    {
        if (executor->queuedCount() == 0) {
            return false;
        }
        EXPECT_EQ(executor->queuedCount(), 1u) << "more than one turn scheduled";
        executor->runPending();
        return true;
    }

    std::shared_ptr<SerialExecutor> executor = std::make_shared<SerialExecutor>();
    MarrowickTest::RecordingDelegate delegate;
    std::shared_ptr<InspectableProcess> process;
};

} // namespace

TEST(LocalProcessDelivery, SlowOwnerGetsTurnsEndingAfterTheChunkThatPassesTheSlice)
{
    DeliveryHarness h;
    std::vector<InspectableProcess::QueueState> stateAt;
    std::vector<int> turnOf;
    int turn = 0;
    std::vector<bool> moreQueued;
    h.delegate.onData = [&](std::span<const uint8_t> slice) {
        ASSERT_EQ(slice.size(), 1u);
        h.delegate.output.push_back(static_cast<char>(slice[0]));
        moreQueued.push_back(h.process->hasQueuedOutput());
        stateAt.push_back(h.process->queueState());
        turnOf.push_back(turn);
        *h.process->fakeNow += 1'500'000; // each chunk costs 1.5 ms: the slice is passed on the third
    };
    h.enqueue(0, 100);
    while (h.runTurn()) {
        ++turn;
    }

    ASSERT_EQ(h.delegate.output.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(static_cast<uint8_t>(h.delegate.output[static_cast<std::size_t>(i)]), i) << "order";
        EXPECT_EQ(turnOf[static_cast<std::size_t>(i)], i / 3) << "chunk " << i;
    }
    // The consumed part of the queue is dropped after every 32nd chunk taken.
    for (int i : {31, 63, 95}) {
        EXPECT_EQ(stateAt[static_cast<std::size_t>(i)].index, 0u) << "after chunk " << i;
        EXPECT_EQ(stateAt[static_cast<std::size_t>(i)].chunks, static_cast<std::size_t>(99 - i)) << "after chunk " << i;
    }
    EXPECT_EQ(stateAt[30].index, 31u);
    // Every chunk but the last has more behind it, whatever turn it came in.
    EXPECT_EQ(std::count(moreQueued.begin(), moreQueued.end(), true), 99);
    EXPECT_FALSE(moreQueued.back());
    EXPECT_FALSE(h.process->hasQueuedOutput());
    const auto drained = h.process->queueState();
    EXPECT_EQ(drained.chunks, 0u);
    EXPECT_EQ(drained.index, 0u);
    EXPECT_FALSE(drained.scheduled);
    EXPECT_EQ(drained.bytes, 0);
}

TEST(LocalProcessDelivery, FastOwnerDrainsEverythingInOneTurnAndChunksQueuedMeanwhileJoinIt)
{
    DeliveryHarness h;
    bool added = false;
    h.delegate.onData = [&](std::span<const uint8_t> slice) {
        h.delegate.output.push_back(static_cast<char>(slice[0]));
        if (!added && slice[0] == 5) {
            added = true;
            h.enqueue(10, 3); // arrives while a turn runs: no second turn may be scheduled
            EXPECT_EQ(h.executor->queuedCount(), 0u);
        }
    };
    h.enqueue(0, 10);
    EXPECT_EQ(h.executor->queuedCount(), 1u);
    EXPECT_TRUE(h.runTurn());
    EXPECT_FALSE(h.runTurn());
    EXPECT_EQ(h.delegate.output, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 13));

    // Drained: the next chunk schedules a new turn.
    h.enqueue(20, 1);
    EXPECT_TRUE(h.runTurn());
    EXPECT_EQ(h.delegate.output.back(), '\x14');
}

// A large chunk of output that costs much to take goes over in pieces, the clock looked at after
// each: the turn ends once its slice is spent, and the rest of the chunk comes in the next turn,
// in order.
TEST(LocalProcessDelivery, ALargeChunkGoesOverInPiecesThatEndTheTurnWithItsSlice)
{
    DeliveryHarness h;
    std::vector<std::size_t> sizes;
    std::vector<int> turnOf;
    int turn = 0;
    std::string received;
    h.delegate.onData = [&](std::span<const uint8_t> slice) {
        sizes.push_back(slice.size());
        turnOf.push_back(turn);
        received.append(slice.begin(), slice.end());
        *h.process->fakeNow += slice.size() * 100; // 100 ns a byte: 1.6 ms a piece
    };
    std::vector<uint8_t> chunk(LocalProcess::readSize);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>(i * 7);
    h.process->enqueueReceivedChunk(chunk);
    h.process->enqueueReceivedChunk({'!'});
    while (h.runTurn())
        ++turn;

    EXPECT_EQ(received, std::string(chunk.begin(), chunk.end()) + "!");
    ASSERT_EQ(sizes.size(), 9u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(sizes[i], LocalProcess::pendingPieceBytes) << "piece " << i;
    // Three pieces pass 4 ms.
    EXPECT_EQ(turnOf, (std::vector<int> { 0, 0, 0, 1, 1, 1, 2, 2, 2 }));
    EXPECT_FALSE(h.process->hasQueuedOutput());
}

// A pane flooding with output and a pane with a key's echo share the thread: while the second's
// turn waits, the first's ends after a millisecond, not four.
TEST(LocalProcessDelivery, ATurnEndsEarlyWhileAnotherProcessesTurnWaits)
{
    DeliveryHarness flood;
    std::vector<int> chunksPerTurn;
    flood.delegate.onData = [&](std::span<const uint8_t>) {
        ++chunksPerTurn.back();
        *flood.process->fakeNow += 400'000;
    };
    MarrowickTest::RecordingDelegate echoOwner;
    auto echo = std::make_shared<InspectableProcess>(&echoOwner, flood.executor);

    flood.enqueue(0, 30);
    chunksPerTurn.push_back(0);
    flood.executor->runPending();
    EXPECT_EQ(chunksPerTurn.back(), 10) << "alone, a turn takes its 4 ms";

    echo->enqueueReceivedChunk({'k'});
    chunksPerTurn.push_back(0);
    EXPECT_EQ(flood.executor->runPending(), 2u);
    EXPECT_EQ(chunksPerTurn.back(), 3) << "with the echo's turn waiting, 1.2 ms";
    EXPECT_EQ(echoOwner.output, "k");
    chunksPerTurn.push_back(0);
    flood.executor->runPending();
    EXPECT_EQ(chunksPerTurn.back(), 10);

    // An owner in the background takes short turns alone too.
    flood.process->setInBackground(true);
    chunksPerTurn.push_back(0);
    flood.executor->runPending();
    EXPECT_EQ(chunksPerTurn.back(), 3);
}

TEST(LocalProcessDelivery, TurnsQueuedForAProcessThatHasGoneDoNothing)
{
    DeliveryHarness h;
    h.enqueue(0, 3);
    h.process.reset();
    EXPECT_EQ(h.executor->runPending(), 1u);
    EXPECT_TRUE(h.delegate.output.empty());
}

// The owner's reference is not always the last: the I/O thread holds the process while it reads,
// so the process can outlive its owner by a moment and run a turn queued before the owner went.
TEST(LocalProcessDelivery, NothingReachesADetachedOwnerEvenWhileAnotherThreadHoldsTheProcess)
{
    auto executor = std::make_shared<SerialExecutor>();

    // Detached but still alive: queued output is dropped.
    MarrowickTest::RecordingDelegate kept;
    auto process = std::make_shared<InspectableProcess>(&kept, executor);
    process->enqueueReceivedChunk({'a'});
    process->detachDelegate();
    EXPECT_EQ(executor->runPending(), 1u);
    EXPECT_TRUE(kept.output.empty());

    // An owner that detaches in its destructor and is gone when the queued turn runs; the last
    // reference then drops on the other thread (an ASan build reports any use of the owner).
    struct Owner : MarrowickTest::RecordingDelegate {
        explicit Owner(std::shared_ptr<SerialExecutor> executor)
            : process(std::make_shared<InspectableProcess>(this, std::move(executor)))
        {
        }
        ~Owner() override { process->detachDelegate(); }
        std::shared_ptr<InspectableProcess> process;
    };
    auto owner = std::make_unique<Owner>(executor);
    owner->process->enqueueReceivedChunk({'b'});
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::thread ioThread([held = std::shared_ptr<LocalProcess>(owner->process), &mutex, &released, &release]() mutable {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        held.reset(); // the process is destroyed here, on this thread
    });
    owner.reset();
    EXPECT_EQ(executor->runPending(), 1u);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ioThread.join();
    EXPECT_EQ(executor->runPending(), 0u);
}
