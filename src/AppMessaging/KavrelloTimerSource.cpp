/*
 * Implements the timer interface on QTimer: one shared source without state hands out timers, each
 * owning its own QTimer and the connection to its current callback.
 */
#include "AppMessaging/KavrelloTimerSource.h"

#include <QTimer>

namespace AppMessaging {

namespace {

class EventLoopTimer final : public KavrelloTimer {
public:
    EventLoopTimer() { timer_.setSingleShot(true); }

    void start(int milliseconds, std::function<void()> fire) override
    {
        // Drops the callback of the previous start, which would otherwise run as well: after
        // start(50, a) and then start(80, b), only b fires, once.
        QObject::disconnect(connection_);
        connection_ = QObject::connect(&timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        timer_.start(milliseconds);
    }
    // The callback and what it captures stay alive until the next start or destruction.
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    QMetaObject::Connection connection_;
};

class EventLoopTimerSource final : public KavrelloTimerSource {
public:
    std::unique_ptr<KavrelloTimer> makeTimer() override { return std::make_unique<EventLoopTimer>(); }
};

} // namespace

std::shared_ptr<KavrelloTimerSource> KavrelloTimerSource::eventLoop()
{
    static const auto source = std::make_shared<EventLoopTimerSource>();
    return source;
}

} // namespace AppMessaging
