/*
 * Checks what subscribers of the internal event bus receive, when it arrives and when the bus lets
 * go of them. Publishing only queues an event for the subscribers there are; consumers run on a
 * later turn of the event loop, so the tests drain posted events before they compare what arrived.
 * The last test checks that events compare by kind and content, which the comparisons of whole
 * vectors rest on.
 */
#include "Kavrello/Events/KavrelloInternalEventBus.h"
#include "../../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kavrello {
namespace {

using ::Testing::drainPostedEvents;
using Event = KavrelloInternalEvent;
using TerminalDomain::TerminalPaneID;

// Records what one stream delivers. The callbacks hold this object's address, so it must stay
// where it was built for as long as they can run. The context is held by pointer so that a test
// can destroy it alone and still use the rest.
struct Subscriber {
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    KavrelloInternalEventBus::Stream stream;
    std::vector<Event> events;
    bool ended = false;

    explicit Subscriber(KavrelloInternalEventBus& bus)
        : stream(bus.subscribe())
    {
        stream.consume(context.get(), [this](const Event& event) { events.push_back(event); }, [this] { ended = true; });
    }
};

const QUuid first = QUuid::createUuid();
const QUuid second = QUuid::createUuid();

TEST(KavrelloInternalEventBus, SubscribersGetLaterEventsInOrderOnALaterTurn)
{
    auto bus = KavrelloInternalEventBus::create();
    // Nobody has subscribed yet, so this event reaches no one: neither vector may hold the first
    // id.
    bus->publish(Event::WorkspaceCreated { first });
    Subscriber a(*bus);
    Subscriber b(*bus);
    bus->publish(Event::WorkspaceCreated { second });
    bus->publish(Event::FocusTargetChanged {});
    EXPECT_TRUE(a.events.empty());
    drainPostedEvents();
    const std::vector<Event> expected { Event::WorkspaceCreated { second }, Event::FocusTargetChanged {} };
    EXPECT_EQ(a.events, expected);
    EXPECT_EQ(b.events, expected);
}

TEST(KavrelloInternalEventBus, EventsPublishedBeforeTheConsumerRunsWaitForIt)
{
    // The application store subscribes before it creates the stores that publish during their
    // construction; its consumer starts later.
    auto bus = KavrelloInternalEventBus::create();
    KavrelloInternalEventBus::Stream stream = bus->subscribe();
    bus->publish(Event::SessionRestoreCompleted { first });
    // This turn passes with no consumer, and the event must stay in the stream's queue through it.
    drainPostedEvents();
    QObject context;
    std::vector<Event> events;
    stream.consume(&context, [&](const Event& event) { events.push_back(event); });
    drainPostedEvents();
    EXPECT_EQ(events, std::vector<Event> { Event::SessionRestoreCompleted { first } });
}

TEST(KavrelloInternalEventBus, FinishingEndsEveryStreamAfterItsQueue)
{
    auto bus = KavrelloInternalEventBus::create();
    Subscriber a(*bus);
    bus->publish(Event::SessionPersistenceTickleRequested {});
    bus->finishAll();
    // The count drops at once, before any turn of the loop, while the event already queued still
    // reaches its consumer. The publish that follows finds no subscriber, so one event arrives and
    // then the end.
    EXPECT_EQ(bus->subscriberCount(), 0);
    bus->publish(Event::FocusTargetChanged {});
    drainPostedEvents();
    EXPECT_EQ(a.events, std::vector<Event> { Event::SessionPersistenceTickleRequested {} });
    EXPECT_TRUE(a.ended);

    // Finishing ends the streams there are, not the bus: a new subscriber works as before.
    Subscriber later(*bus);
    bus->publish(Event::FocusTargetChanged {});
    drainPostedEvents();
    EXPECT_EQ(later.events, std::vector<Event> { Event::FocusTargetChanged {} });
}

TEST(KavrelloInternalEventBus, ACancelledSubscriberLeavesTheOthers)
{
    auto bus = KavrelloInternalEventBus::create();
    Subscriber kept(*bus);
    Subscriber cancelled(*bus);
    cancelled.stream.cancel();
    drainPostedEvents();
    EXPECT_EQ(bus->subscriberCount(), 1);
    bus->publish(Event::TerminalPaneClosed { TerminalPaneID("A"), first });
    drainPostedEvents();
    EXPECT_EQ(kept.events.size(), 1u);
    EXPECT_TRUE(cancelled.events.empty());

    // A subscriber whose owner is gone is removed too.
    kept.context.reset();
    drainPostedEvents();
    EXPECT_EQ(bus->subscriberCount(), 0);
}

TEST(KavrelloInternalEvent, EqualityComparesEveryPayload)
{
    EXPECT_NE(Event(Event::WorkspaceActivated { first, std::nullopt }), Event(Event::WorkspaceActivated { first, second }));
    EXPECT_EQ(Event(Event::WorkspaceActivated { first, second }), Event(Event::WorkspaceActivated { first, second }));
    // The same two ids in another order make a different event.
    EXPECT_NE(Event(Event::WorkspaceClosed { first, { first, second } }), Event(Event::WorkspaceClosed { first, { second, first } }));
    EXPECT_NE(Event(Event::WorkspaceEditorVisibilityChanged { first, true }),
        Event(Event::WorkspaceEditorVisibilityChanged { first, false }));
    EXPECT_NE(Event(Event::TerminalPaneFocusRequested { TerminalPaneID("a") }),
        Event(Event::TerminalPaneFocusRequested { TerminalPaneID("A") }));
    // Neither has a payload, so the kind alone must tell them apart.
    EXPECT_NE(Event(Event::FocusTargetChanged {}), Event(Event::SessionPersistenceTickleRequested {}));
    EXPECT_EQ(Event(Event::WorkspaceRootsChanged { first, { QUrl("file:///a/"), QUrl("file:///b/") } }),
        Event(Event::WorkspaceRootsChanged { first, { QUrl("file:///a/"), QUrl("file:///b/") } }));
}

} // namespace
} // namespace Kavrello
