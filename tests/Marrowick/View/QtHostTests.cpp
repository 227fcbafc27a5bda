// The Qt side of the engine's host hooks: one-shot timers on the event loop and tasks handed to
// the GUI thread from other threads.
#include "ViewTestSupport.h"

#include "Marrowick/View/QtExecutor.h"
#include "Marrowick/View/QtMainLoopScheduler.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Marrowick {
namespace {

using Testing::processEventsUntil;

TEST(QtMainLoopScheduler, RunsDueTasksOnceAndNeverCancelledOnes)
{
    QtMainLoopScheduler scheduler;
    std::vector<int> ran;
    auto due = scheduler.scheduleAfter(0.001, [&] { ran.push_back(1); });
    auto cancelled = scheduler.scheduleAfter(0, [&] { ran.push_back(2); });
    auto dropped = scheduler.scheduleAfter(0, [&] { ran.push_back(3); });
    auto negative = scheduler.scheduleAfter(-1, [&] { ran.push_back(4); });
    // Scheduled last with the longest delay, so it falls due last whatever the clock did
    // meanwhile: once it has run, every earlier task that was going to run has.
    auto last = scheduler.scheduleAfter(0.001, [&] { ran.push_back(5); });
    cancelled->cancel();
    dropped.reset();
    ASSERT_TRUE(processEventsUntil([&] { return std::ranges::find(ran, 5) != ran.end(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.back(), 5);
    std::ranges::sort(ran);
    EXPECT_EQ(ran, (std::vector<int> { 1, 4, 5 }));
    // Cancelling after the run is harmless.
    due->cancel();
    due.reset();
}

TEST(QtMainLoopScheduler, TaskMayDropItsOwnHandleAndDestroyingTheSchedulerDropsPendingTasks)
{
    int runs = 0;
    auto scheduler = std::make_unique<QtMainLoopScheduler>();
    std::unique_ptr<MainLoopScheduler::Task> self;
    self = scheduler->scheduleAfter(0, [&] {
        ++runs;
        self.reset();
    });
    ASSERT_TRUE(processEventsUntil([&] { return runs == 1; }));
    EXPECT_EQ(self, nullptr);

    // The scheduler goes first; the task never runs and its handle may outlive it.
    auto pending = scheduler->scheduleAfter(0, [&] { ++runs; });
    scheduler.reset();
    QCoreApplication::processEvents();
    pending.reset();
    EXPECT_EQ(runs, 1);
}

TEST(QtMainLoopScheduler, AStaleHandleNeverCancelsALaterTask)
{
    // Qt hands a freed timer id out again: the handle of a task that ran must not reach the task
    // that got its id.
    QtMainLoopScheduler scheduler;
    std::vector<int> ran;
    auto first = scheduler.scheduleAfter(0, [&] { ran.push_back(1); });
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 1; }));
    std::vector<std::unique_ptr<MainLoopScheduler::Task>> later;
    for (int i = 2; i < 6; ++i)
        later.push_back(scheduler.scheduleAfter(0, [&ran, i] { ran.push_back(i); }));
    first->cancel();
    first.reset();
    EXPECT_EQ(scheduler.pendingTasks(), 4u);
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 5; }));
    EXPECT_EQ(scheduler.pendingTasks(), 0u);
    // A task that schedules its successor from inside itself, as a blink does.
    std::unique_ptr<MainLoopScheduler::Task> chain;
    int steps = 0;
    std::function<void()> step = [&] {
        if (++steps < 3)
            chain = scheduler.scheduleAfter(0, step);
    };
    chain = scheduler.scheduleAfter(0, step);
    ASSERT_TRUE(processEventsUntil([&] { return steps == 3; }));
    EXPECT_EQ(scheduler.pendingTasks(), 0u);
}

TEST(QtExecutor, TasksFromOtherThreadsRunOnTheGuiThreadInOrder)
{
    QtExecutor executor;
    std::vector<int> order;
    std::atomic<int> offThread { 0 };
    QThread* gui = QThread::currentThread();
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            executor.post([&, i] {
                if (QThread::currentThread() != gui)
                    ++offThread;
                order.push_back(i);
            });
    });
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 50; }));
    EXPECT_EQ(offThread.load(), 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(TerminalViewOnTheEventLoop, OutputIsDrawnWithoutAnInjectedClock)
{
    TerminalView view(QRect(0, 0, 400, 200));
    view.show();
    view.feed("on the loop");
    EXPECT_TRUE(view.pendingDisplay());
    ASSERT_TRUE(processEventsUntil([&] { return !view.pendingDisplay(); }));
    EXPECT_FALSE(view.getTerminal().dirtyRange().has_value());
}

} // namespace
} // namespace Marrowick
