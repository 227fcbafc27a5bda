/*
 * Checks how a command travels through the bus: dispatch() returns a future at once, the event
 * loop later asks the handlers one after another, and the future ends with how many were asked and
 * whether one handled the command. Handlers may answer directly or with a future, so the tests mix
 * both. The tests have to drive the event loop themselves, mostly through resultOf(), or no
 * handler would run. Sinks and the result type are covered at the end.
 */
#include "AppMessaging/CommandBus.h"
#include "AppMessaging/CommandSink.h"
#include "../EventLoopTestSupport.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AppMessaging {
namespace {

using Testing::drainPostedEvents;
using Testing::processEventsUntil;
constexpr auto handled = AppCommandHandlingResult::handled;
constexpr auto unhandled = AppCommandHandlingResult::unhandled;

using Bus = CommandBus<std::string>;

// Waits for a dispatch's result, driving the event loop.
AppCommandDispatchResult resultOf(QFuture<AppCommandDispatchResult> future)
{
    // An ASSERT macro cannot be used in a function that returns a value, so a timeout is recorded
    // as a failure and the function goes on.
    EXPECT_TRUE(processEventsUntil([&] { return future.isFinished(); }));
    return future.result();
}

TEST(CommandBus, HandlersAreAskedInOrderUntilOneHandles)
{
    struct Case {
        std::vector<AppCommandHandlingResult> answers;
        AppCommandDispatchResult expected;
        std::string called;
    };
    // The expected number counts the handlers asked, including the one that handled the command.
    // In the second row the third of four answers handled, so the count is 3 and the fourth
    // handler is not called.
    const Case cases[] = {
        { {}, AppCommandDispatchResult::noHandlers(), "" },
        { { unhandled, unhandled, handled, unhandled }, { 3, handled }, "ABC" },
        { { unhandled, unhandled, unhandled }, { 3, unhandled }, "ABC" },
        { { handled, unhandled }, { 1, handled }, "A" },
    };
    for (const Case& c : cases) {
        auto bus = Bus::create();
        std::string called;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            // The index and the answer are captured by value because the handlers run after this
            // loop has ended; only the shared log is captured by reference.
            bus->registerHandler([&called, i, answer = c.answers[i]](const std::string& command) {
                EXPECT_EQ(command, "go");
                called.push_back(static_cast<char>('A' + i));
                return answer;
            });
        }
        EXPECT_EQ(resultOf(bus->dispatch("go")), c.expected) << c.called;
        EXPECT_EQ(called, c.called);
    }
}

TEST(CommandBus, DispatchNeverRunsAHandlerInsideItsCaller)
{
    auto bus = Bus::create();
    int calls = 0;
    bus->registerHandler([&](const std::string&) {
        ++calls;
        return handled;
    });
    QFuture<AppCommandDispatchResult> future = bus->dispatch("x");
    // The event loop has not turned since dispatch(), so the handler must not have run and the
    // future must still be open.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(resultOf(future), AppCommandDispatchResult(1, handled));
    EXPECT_EQ(calls, 1);
}

TEST(CommandBus, ARunningDispatchKeepsTheHandlersItStartedWith)
{
    auto bus = Bus::create();
    std::string called;
    // Declared before the first handler, which captures it by reference, and filled in only once
    // the second handler is registered. It is set by the time a dispatch runs.
    CommandHandlerToken later;
    bus->registerHandler([&](const std::string&) {
        called += "A";
        // Changes made while a dispatch runs apply to the next one only.
        bus->unregisterHandler(later);
        bus->registerHandler([&](const std::string&) {
            called += "N";
            return unhandled;
        });
        return unhandled;
    });
    later = bus->registerHandler([&](const std::string&) {
        called += "B";
        return unhandled;
    });
    // The first handler removes B and adds N, yet B is still asked and N is not: the count is 2
    // and the log reads "AB".
    EXPECT_EQ(resultOf(bus->dispatch("x")), AppCommandDispatchResult(2, unhandled));
    EXPECT_EQ(called, "AB");

    called.clear();
    // Now B is gone and the N added by the first dispatch is asked. This run adds another N, which
    // again has to wait for a later dispatch.
    resultOf(bus->dispatch("y"));
    EXPECT_EQ(called, "AN");
}

TEST(CommandBus, TokensRemoveOnlyTheirOwnEntry)
{
    auto bus = Bus::create();
    auto other = Bus::create();
    int calls = 0;
    auto handler = [&](const std::string&) {
        ++calls;
        return unhandled;
    };
    // Registering the same callable twice makes two entries with different tokens, so removing one
    // leaves the other.
    const CommandHandlerToken first = bus->registerHandler(handler);
    const CommandHandlerToken second = bus->registerHandler(handler);
    EXPECT_NE(first, second);

    bus->unregisterHandler(first);
    // Removing a token a second time, or one issued by another bus, changes nothing. The second
    // entry must still be there, giving a count of 1.
    bus->unregisterHandler(first);
    bus->unregisterHandler(other->registerHandler(handler));
    EXPECT_EQ(bus->handlerCount(), 1u);
    EXPECT_EQ(resultOf(bus->dispatch("x")), AppCommandDispatchResult(1, unhandled));
    EXPECT_EQ(calls, 1);
}

TEST(CommandBus, AHandlerMayDispatchAgainAndDispatchesInterleave)
{
    auto bus = Bus::create();
    std::vector<std::string> seen;
    // Started but left unfinished, so the "slow" command stays unanswered until the test ends it.
    QPromise<AppCommandHandlingResult> pending;
    pending.start();
    bus->registerHandler([&](const std::string& command) -> QFuture<AppCommandHandlingResult> {
        seen.push_back(command);
        if (command == "slow")
            return pending.future();
        if (command == "outer")
            bus->dispatch("inner");
        return QtFuture::makeReadyFuture(handled);
    });
    QFuture<AppCommandDispatchResult> slow = bus->dispatch("slow");
    QFuture<AppCommandDispatchResult> outer = bus->dispatch("outer");
    // The slow answer holds only its own dispatch.
    EXPECT_EQ(resultOf(outer), AppCommandDispatchResult(1, handled));
    // The future of the inner dispatch is dropped by the handler, so its arrival is awaited
    // through the log instead.
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string> { "slow", "outer", "inner" }));
    EXPECT_FALSE(slow.isFinished());

    pending.addResult(unhandled);
    pending.finish();
    EXPECT_EQ(resultOf(slow), AppCommandDispatchResult(1, unhandled));
}

TEST(CommandBus, ACancelledAnswerCountsAsUnhandled)
{
    auto bus = Bus::create();
    QPromise<AppCommandHandlingResult> cancelled;
    cancelled.start();
    bus->registerHandler([&](const std::string&) { return cancelled.future(); });
    bus->registerHandler([](const std::string&) { return handled; });
    QFuture<AppCommandDispatchResult> future = bus->dispatch("x");
    // Lets the bus call the first handler and start waiting on its answer, so that the
    // cancellation arrives during the wait.
    drainPostedEvents();
    cancelled.future().cancel();
    cancelled.finish();
    // The cancelled handler still counts as asked, and the bus moves on to the second one: 2
    // asked, handled.
    EXPECT_EQ(resultOf(future), AppCommandDispatchResult(2, handled));
}

TEST(CommandBus, TheDispatcherKeepsTheBusAlive)
{
    std::function<QFuture<AppCommandDispatchResult>(std::string)> dispatch;
    bool called = false;
    {
        auto bus = Bus::create();
        bus->registerHandler([&](const std::string&) {
            called = true;
            return handled;
        });
        // The bus pointer goes out of scope right after this, leaving the dispatcher as the test's
        // only hold on the bus.
        dispatch = bus->dispatcher();
    }
    EXPECT_EQ(resultOf(dispatch("x")), AppCommandDispatchResult(1, handled));
    EXPECT_TRUE(called);
}

TEST(CommandBus, ASinkMapsItsInputBeforeSending)
{
    std::vector<std::string> sent;
    CommandSink<std::string> sink { [&](std::string command) {
        sent.push_back(command);
        return QtFuture::makeReadyFuture();
    } };
    // The mapped sink takes an int, turns it into a string and passes that to the original sink: 7
    // arrives as "n7".
    CommandSink<int> numbers = sink.map<int>([](int value) { return "n" + std::to_string(value); });
    numbers.send(7);
    EXPECT_EQ(sent, std::vector<std::string> { "n7" });
}

TEST(AppCommandDispatchResult, CountIsNeverNegative)
{
    // A negative count is raised to 0, while the result passed with it is kept as given.
    EXPECT_EQ(AppCommandDispatchResult(-2, handled).matchedHandlers(), 0);
    EXPECT_EQ(AppCommandDispatchResult(-2, handled).result(), handled);
    EXPECT_NE(AppCommandDispatchResult(1, handled), AppCommandDispatchResult(1, unhandled));
}

} // namespace
} // namespace AppMessaging
