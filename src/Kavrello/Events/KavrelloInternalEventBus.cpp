/*
 * Fans each published event out to every current subscriber. `subscribe` files a continuation
 * under a fresh key, `publish` yields to all of them in no set order, and the end of a stream
 * posts the removal of its key to the main thread.
 */
#include "Kavrello/Events/KavrelloInternalEventBus.h"

#include "AppMessaging/MainThread.h"

namespace Kavrello {

std::shared_ptr<KavrelloInternalEventBus> KavrelloInternalEventBus::create()
{
    return std::shared_ptr<KavrelloInternalEventBus>(new KavrelloInternalEventBus());
}

KavrelloInternalEventBus::Stream KavrelloInternalEventBus::subscribe()
{
    Q_ASSERT(AppMessaging::isMainThread());
    const QUuid key = QUuid::createUuid();
    // Weak, so that a stream outliving the bus does not keep it alive; the removal then finds no
    // bus and does nothing.
    std::weak_ptr<KavrelloInternalEventBus> weak = weak_from_this();
    auto [stream, continuation] = AppMessaging::makeEventStream<KavrelloInternalEvent>(
        AppMessaging::EventBufferingPolicy::unbounded(), [weak, key] {
            AppMessaging::postToMainThread([weak, key] {
                if (auto bus = weak.lock())
                    bus->removeContinuation(key);
            });
        });
    continuations_.insert(key, continuation);
    return std::move(stream);
}

void KavrelloInternalEventBus::publish(const KavrelloInternalEvent& event)
{
    Q_ASSERT(AppMessaging::isMainThread());
    for (const auto& continuation : continuations_)
        continuation.yield(event);
}

void KavrelloInternalEventBus::finishAll()
{
    // The hash is emptied first, so anything that finishing a stream sets off cannot change the
    // list being walked.
    const auto continuations = std::exchange(continuations_, {});
    for (const auto& continuation : continuations)
        continuation.finish();
}

} // namespace Kavrello
