/*
 * Checks the path of an event from publish() through each subscriber's own queue to a consumer
 * callback. Publishing only queues; delivery and the removal of ended subscribers happen on a
 * later turn of the event loop, so the tests drain posted events before looking at the outcome. A
 * Recorder stands for the consumer, and its context object decides how long delivery lasts. The
 * lower-level stream and continuation pair is tested directly for finishing and cancelling.
 */
#include "AppMessaging/AppCommunicationHub.h"
#include "AppMessaging/EventBus.h"
#include "../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AppMessaging {
namespace {

using Testing::drainPostedEvents;
using Testing::processEventsUntil;

// A consumer that records what its stream delivers.
struct Recorder {
    // Held by pointer so that a test can destroy the context alone, while the recorder and its
    // stream live on.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::vector<int> events;
    bool finished = false;

    void take(EventStream<int>& stream)
    {
        // The callbacks keep a pointer to this recorder, so it must not be moved or copied once it
        // has taken a stream.
        stream.consume(context.get(), [this](const int& event) { events.push_back(event); }, [this] { finished = true; });
    }
};

TEST(EventBus, EverySubscriberGetsEveryLaterEventInOrder)
{
    auto bus = EventBus<int>::create();
    // Published before anyone subscribes, so neither recorder may see the 0.
    bus->publish(0);
    EventStream<int> first = bus->subscribe();
    EventStream<int> second = bus->subscribe();
    EXPECT_EQ(bus->subscriberCount(), 2);
    Recorder a;
    a.take(first);
    bus->publish(1);
    bus->publish(2);
    // Nothing runs inside publish; the second consumer comes later and still finds its events.
    EXPECT_TRUE(a.events.empty());
    drainPostedEvents();
    Recorder b;
    b.take(second);
    drainPostedEvents();
    EXPECT_EQ(a.events, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(b.events, (std::vector<int> { 1, 2 }));
}

TEST(EventBus, AStoppedSubscriberIsRemovedOnALaterTurn)
{
    auto bus = EventBus<int>::create();
    EventStream<int> kept = bus->subscribe();
    Recorder keeper;
    keeper.take(kept);
    {
        EventStream<int> dropped = bus->subscribe();
        Recorder gone;
        gone.take(dropped);
    }
    // The dropped stream is still counted here, because its removal waits for the event loop.
    EXPECT_EQ(bus->subscriberCount(), 2);
    drainPostedEvents();
    EXPECT_EQ(bus->subscriberCount(), 1);
    bus->publish(5);
    drainPostedEvents();
    EXPECT_EQ(keeper.events, std::vector<int> { 5 });

    // Destroying the consumer's context ends its stream too.
    {
        Recorder owner;
        EventStream<int> stream = bus->subscribe();
        owner.take(stream);
        drainPostedEvents();
        EXPECT_EQ(bus->subscriberCount(), 2);
        // The stream itself is still in scope, so the drop back to 1 can come only from the
        // destroyed context.
        owner.context.reset();
        drainPostedEvents();
        EXPECT_EQ(bus->subscriberCount(), 1);
    }
}

TEST(EventBus, BufferingPoliciesKeepTheirEnd)
{
    struct Case {
        EventBufferingPolicy policy;
        std::vector<int> delivered;
    };
    // Four events are queued before a consumer exists. With room for two, bufferingNewest drops 1
    // and 2, and bufferingOldest turns away 3 and 4. A limit of 0 keeps nothing.
    const Case cases[] = {
        { EventBufferingPolicy::unbounded(), { 1, 2, 3, 4 } },
        { EventBufferingPolicy::bufferingNewest(2), { 3, 4 } },
        { EventBufferingPolicy::bufferingOldest(2), { 1, 2 } },
        { EventBufferingPolicy::bufferingNewest(0), {} },
    };
    for (const Case& c : cases) {
        auto bus = EventBus<int>::create();
        EventStream<int> stream = bus->subscribe(c.policy);
        for (int event : { 1, 2, 3, 4 })
            bus->publish(event);
        Recorder recorder;
        recorder.take(stream);
        drainPostedEvents();
        EXPECT_EQ(recorder.events, c.delivered);
    }
}

TEST(EventStream, FinishingDeliversWhatIsQueuedThenEnds)
{
    int terminations = 0;
    auto [stream, continuation] = makeEventStream<int>(EventBufferingPolicy::unbounded(), [&] { ++terminations; });
    continuation.yield(1);
    continuation.finish();
    // Termination is reported at finish() itself, although the 1 is still queued and is delivered
    // later. A yield after that is refused.
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(continuation.yield(2), EventYieldResult::terminated);
    Recorder recorder;
    recorder.take(stream);
    EXPECT_TRUE(processEventsUntil([&] { return recorder.finished; }));
    EXPECT_EQ(recorder.events, std::vector<int> { 1 });
    // Cancelling a stream that has already finished must not report termination a second time.
    stream.cancel();
    EXPECT_EQ(terminations, 1);
}

TEST(EventStream, AConsumerThatCancelsWhileTakingGetsNothingMore)
{
    auto [stream, continuation] = makeEventStream<int>(EventBufferingPolicy::unbounded());
    std::vector<int> events;
    QObject context;
    stream.consume(&context, [&](const int& event) {
        events.push_back(event);
        stream.cancel();
    });
    // Both events are yielded before the loop turns, so the 2 is already on its way when the
    // callback for the 1 cancels the stream.
    continuation.yield(1);
    continuation.yield(2);
    drainPostedEvents();
    EXPECT_EQ(events, std::vector<int> { 1 });
    EXPECT_TRUE(continuation.isTerminated());
}

TEST(AppCommunicationHub, CopiesShareTheirBuses)
{
    AppCommunicationHub<int, int> hub;
    AppCommunicationHub<int, int> copy = hub;
    EventStream<int> stream = copy.events->subscribe();
    // The subscription made through the copy shows in the original, because both hold the same
    // bus.
    EXPECT_EQ(hub.events->subscriberCount(), 1);
    EXPECT_EQ(hub.commands, copy.commands);
}

} // namespace
} // namespace AppMessaging
