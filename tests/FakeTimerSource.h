/*
 * Replaces real time with a counter that moves only in advance(). Timers register with their
 * source when made and leave it when destroyed, so the source must outlive them; start() sets the
 * due time from the current count. Timers fire once per start, inside the advance() call.
 */
#pragma once

#include "AppMessaging/KavrelloTimerSource.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <set>

namespace Testing {

// Timers that fire only when the test moves the clock.
class FakeTimerSource : public AppMessaging::KavrelloTimerSource {
public:
    class Timer : public AppMessaging::KavrelloTimer {
    public:
        explicit Timer(FakeTimerSource* source)
            : source_(source)
        {
        }
        ~Timer() override { source_->timers_.erase(this); }
        void start(int milliseconds, std::function<void()> fire) override
        {
            due_ = source_->now_ + milliseconds;
            fire_ = std::move(fire);
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

        FakeTimerSource* source_;
        qint64 due_ = 0;
        std::function<void()> fire_;
        bool active_ = false;
    };

    std::unique_ptr<AppMessaging::KavrelloTimer> makeTimer() override
    {
        auto timer = std::make_unique<Timer>(this);
        timers_.insert(timer.get());
        return timer;
    }

    // Fires every timer that falls due, in time order, as the clock moves on.
    void advance(qint64 milliseconds)
    {
        const qint64 end = now_ + milliseconds;
        // Scans afresh for each firing, because a callback may start or stop other timers. With
        // timers due at 30 and 10, advance(50) from 0 fires at now() 10, then 30, and ends at 50;
        // one due exactly at 50 fires too.
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : timers_) {
                if (timer->active_ && timer->due_ <= end && (!next || timer->due_ < next->due_))
                    next = timer;
            }
            if (!next)
                break;
            now_ = next->due_;
            next->active_ = false;
            next->fire_();
        }
        now_ = end;
    }

    qint64 now() const { return now_; }

private:
    qint64 now_ = 0;
    std::set<Timer*> timers_;
};

} // namespace Testing
