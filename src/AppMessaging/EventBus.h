#pragma once

#include "AppMessaging/EventStream.h"
#include "AppMessaging/MainThread.h"

#include <QHash>
#include <QUuid>

#include <memory>

namespace AppMessaging {

// Events offered to every subscriber's own stream. Lives on the main thread and is shared
// (`create`). Publishing only enqueues: subscribers take events at their own pace, and an event
// a subscriber's buffering policy drops, or one offered to an ended stream, is lost silently.
template <typename Event>
class EventBus : public std::enable_shared_from_this<EventBus<Event>> {
public:
    static std::shared_ptr<EventBus> create() { return std::shared_ptr<EventBus>(new EventBus()); }

    // A new subscription, counted until its stream has ended and the removal that follows has
    // run on a later turn of the event loop.
    EventStream<Event> subscribe(EventBufferingPolicy policy = EventBufferingPolicy::unbounded())
    {
        Q_ASSERT(isMainThread());
        const QUuid id = QUuid::createUuid();
        // The posted removal keeps the bus alive until it has run.
        std::weak_ptr<EventBus> weak = this->shared_from_this();
        auto [stream, continuation] = makeEventStream<Event>(policy, [weak, id] {
            if (auto bus = weak.lock())
                postToMainThread([bus, id] { bus->removeSubscriber(id); });
        });
        continuations_.insert(id, continuation);
        return std::move(stream);
    }

    void publish(const Event& event)
    {
        Q_ASSERT(isMainThread());
        for (const auto& continuation : continuations_)
            continuation.yield(event);
    }

    int subscriberCount() const { return static_cast<int>(continuations_.size()); }

    // Forgets the subscription; its stream is not finished.
    void removeSubscriber(const QUuid& id) { continuations_.remove(id); }

private:
    EventBus() = default;

    QHash<QUuid, EventStreamContinuation<Event>> continuations_;
};

} // namespace AppMessaging
