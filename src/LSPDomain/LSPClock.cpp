/*
 * Supplies the application's clock: steady time, plus single-shot Qt timers that share a cancel
 * flag with the handle returned.
 */
#include "LSPDomain/LSPClock.h"

#include <QTimer>

namespace LSPDomain {

namespace {
class SystemLSPClock final : public LSPClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    LSPTimer schedule(Duration delay, QObject* context, std::function<void()> action) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        // Rounded up, since truncation would shorten the wait: 1.2 ms becomes 2, not 1.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay);
        QTimer::singleShot(ms, context, [cancelled, action = std::move(action)] {
            // Cancelling leaves the timer pending; the flag read at expiry suppresses the action.
            if (!cancelled->load())
                action();
        });
        return LSPTimer(cancelled);
    }
};
} // namespace

std::shared_ptr<LSPClock> LSPClock::system()
{
    static const std::shared_ptr<LSPClock> clock = std::make_shared<SystemLSPClock>();
    return clock;
}

} // namespace LSPDomain
