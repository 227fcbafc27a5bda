#pragma once

#include <functional>
#include <memory>

namespace AppMessaging {

// A single-shot timer. Starting it again replaces the pending shot; destroying it cancels.
class KavrelloTimer {
public:
    virtual ~KavrelloTimer() = default;
    virtual void start(int milliseconds, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where stores get their delays from: the event loop's timers in the application, a clock the
// test advances in tests.
class KavrelloTimerSource {
public:
    virtual ~KavrelloTimerSource() = default;
    virtual std::unique_ptr<KavrelloTimer> makeTimer() = 0;

    // Timers on the main thread's event loop.
    static std::shared_ptr<KavrelloTimerSource> eventLoop();
};

} // namespace AppMessaging
