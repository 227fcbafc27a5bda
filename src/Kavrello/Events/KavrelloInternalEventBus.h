#pragma once

#include "AppMessaging/EventStream.h"
#include "Kavrello/Events/KavrelloInternalEvent.h"

#include <QHash>
#include <QUuid>

#include <memory>

namespace Kavrello {

// A window's in-process publish/subscribe channel. Each subscriber gets its own unbounded FIFO
// of the events published after it subscribed, taken on later turns of the event loop (never
// inside `publish`); events published before its consumer starts wait for it. Main thread only;
// shared (`create`) so that ended streams can find it weakly.
class KavrelloInternalEventBus : public std::enable_shared_from_this<KavrelloInternalEventBus> {
public:
    using Stream = AppMessaging::EventStream<KavrelloInternalEvent>;

    static std::shared_ptr<KavrelloInternalEventBus> create();

    Stream subscribe();
    void publish(const KavrelloInternalEvent& event);
    // Ends every stream once its consumer has taken what is queued, and forgets them all.
    void finishAll();

    int subscriberCount() const { return static_cast<int>(continuations_.size()); }
    void removeContinuation(const QUuid& key) { continuations_.remove(key); }

private:
    KavrelloInternalEventBus() = default;

    QHash<QUuid, AppMessaging::EventStreamContinuation<KavrelloInternalEvent>> continuations_;
};

} // namespace Kavrello
