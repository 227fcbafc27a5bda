#include "Common/DrainedAtExit.h"
#include "Common/WhenFinished.h"

#include "../EventLoopTestSupport.h"

#include <QPromise>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// A run that ends on another thread, as background work does.
template <typename T>
QFuture<T> finishedElsewhere(std::function<void(QPromise<T>&)> body, std::thread& thread)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    thread = std::thread([promise, body] {
        body(*promise);
        promise->finish();
    });
    return future;
}

TEST(WhenFinished, DeliversResultsOnTheReceiversThreadAndCancellationToItsOwnHandler)
{
    QObject receiver;
    std::optional<int> value;
    QThread* deliveredOn = nullptr;
    std::thread worker;
    Common::whenFinished(&receiver, finishedElsewhere<int>([](QPromise<int>& promise) { promise.addResult(42); }, worker), [&](int result) {
        value = result;
        deliveredOn = QThread::currentThread();
    });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return value.has_value(); }));
    worker.join();
    EXPECT_EQ(*value, 42);
    EXPECT_EQ(deliveredOn, receiver.thread());

    bool ran = false;
    Common::whenFinished(&receiver, finishedElsewhere<void>([](QPromise<void>&) { }, worker), [&] { ran = true; });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return ran; }));
    worker.join();

    struct Case {
        const char* name;
        std::function<void(QPromise<int>&)> finish;
    };
    const Case cases[] = {
        { "cancelled", [](QPromise<int>& promise) { promise.future().cancel(); } },
        { "no result", [](QPromise<int>&) { } },
        { "failed", [](QPromise<int>& promise) { promise.setException(std::make_exception_ptr(std::runtime_error("x"))); } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QPromise<int> promise;
        bool done = false;
        bool canceled = false;
        Common::whenFinished(&receiver, promise.future(), [&](int) { done = true; }, [&] { canceled = true; });
        promise.start();
        each.finish(promise);
        promise.finish();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return canceled; }));
        EXPECT_FALSE(done);
    }
}

// A receiver destroyed while the run finishes on another thread gets nothing and nothing crashes:
// the race that a context continuation lost.
TEST(WhenFinished, AReceiverDestroyedAsTheRunFinishesGetsNothing)
{
    std::atomic<int> calls = 0;
    for (int round = 0; round < 200; ++round) {
        auto receiver = std::make_unique<QObject>();
        std::thread worker;
        Common::whenFinished(receiver.get(), finishedElsewhere<int>([](QPromise<int>& promise) { promise.addResult(1); }, worker),
            [&](int) { ++calls; });
        receiver.reset();
        worker.join();
        Testing::drainPostedEvents();
    }
    EXPECT_EQ(calls, 0);
}

} // namespace

// Work left on a pool of our own when the process ends finishes before the statics go, as a git
// listing still running when a short test returned did not (it crashed the process at exit).
TEST(DrainedAtExitDeathTest, WorkStillRunningAtExitFinishesFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QThreadPool* pool = Common::makeDrainedPool(QStringLiteral("test.drained"), 1);
            pool->start([] {
                QThread::msleep(200);
                std::fputs("late work done\n", stderr);
            });
            pool->start([] { std::fputs("queued work done\n", stderr); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "late work done\nqueued work done");
}

// A pool made while one application ran is drained again when a later one goes (as a test's
// windows come and go): a save a later application left ran on into a Qt already gone.
TEST(DrainedAtExitDeathTest, EachApplicationsEndFinishesThePoolsWorkAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QThreadPool* pool = Common::makeDrainedPool(QStringLiteral("test.drainedTwice"), 1);
            // The first application's end.
            Common::Detail::runExitSteps();
            std::atomic<bool> done = false;
            pool->start([&done] {
                QThread::msleep(200);
                done = true;
            });
            // The second's.
            Common::Detail::runExitSteps();
            std::fputs(done ? "finished\n" : "still running\n", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^finished\n$");
}
