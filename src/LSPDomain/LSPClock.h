#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace LSPDomain {

// A scheduled action that can still be called off.
class LSPTimer {
public:
    LSPTimer() = default;
    explicit LSPTimer(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) { }
    void cancel()
    {
        if (cancelled_)
            cancelled_->store(true);
    }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// The one clock every wait of the language-server layer runs on (request time-outs, debounce,
// the root cache): the monotonic clock and the event loop in the application, a hand-driven clock
// in tests.
class LSPClock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~LSPClock() = default;
    virtual TimePoint now() const = 0;
    // Runs the action on the context's thread once the delay has passed, unless the timer was
    // cancelled or the context destroyed first.
    virtual LSPTimer schedule(Duration delay, QObject* context, std::function<void()> action) = 0;

    static std::shared_ptr<LSPClock> system();
};

// Milliseconds between two instants, as the log events write them.
inline double elapsedMilliseconds(LSPClock::TimePoint from, LSPClock::TimePoint to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace LSPDomain
