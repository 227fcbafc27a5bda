/*
 * Replaces real time with a value that tests move by hand. Scheduling files an action under its
 * due time, and advancing runs what has come due on the caller's thread.
 */
#pragma once

#include "LSPDomain/LSPClock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace LSPTesting {

// A clock that moves only when the test moves it; due actions run in time order on `advance`.
class ManualLSPClock final : public LSPDomain::LSPClock {
public:
    TimePoint now() const override { return now_; }

    LSPDomain::LSPTimer schedule(Duration delay, QObject* context, std::function<void()> action) override
    {
        // The returned timer and the entry share this flag, so a cancelled entry stays in the list
        // until its due time and is dropped then.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        entries_.push_back({ now_ + delay, sequence_++, QPointer<QObject>(context), std::move(action), cancelled });
        return LSPDomain::LSPTimer(cancelled);
    }

    void advance(Duration by)
    {
        const TimePoint target = now_ + by;
        // The earliest entry is searched anew each round, since an action may schedule more.
        // Advancing by 10 s with a timer at 5 s that sets another for 3 s runs them at 5 s and 8
        // s, then stops at 10 s.
        for (;;) {
            auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return std::tie(a.due, a.sequence) < std::tie(b.due, b.sequence);
            });
            if (next == entries_.end() || next->due > target)
                break;
            // Taken out before it runs, because an action that schedules can reallocate the
            // vector.
            Entry entry = std::move(*next);
            entries_.erase(next);
            // An entry with a due time in the past does not turn the clock back.
            now_ = std::max(now_, entry.due);
            if (!entry.cancelled->load() && entry.context)
                entry.action();
        }
        now_ = target;
    }

    // Actions still scheduled and not cancelled.
    qsizetype pendingCount() const
    {
        return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.cancelled->load(); });
    }

private:
    struct Entry {
        TimePoint due;
        quint64 sequence;
        QPointer<QObject> context;
        std::function<void()> action;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    TimePoint now_ {};
    quint64 sequence_ = 0;
    std::vector<Entry> entries_;
};

} // namespace LSPTesting
