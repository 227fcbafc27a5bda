#include "Marrowick/View/QtMainLoopScheduler.h"

#include <QPointer>
#include <QTimerEvent>

#include <cmath>
#include <limits>

namespace Marrowick {

// Runs each task from a timer of its own on this one object. Tasks are known by a serial number,
// never by their timer id: Qt gives a freed id out again, and an old handle must not cancel the
// task that got it.
class QtMainLoopScheduler::TimerHost final : public QObject {
public:
    std::uint64_t schedule(int milliseconds, std::function<void()> task)
    {
        const int timerId = startTimer(milliseconds, Qt::PreciseTimer);
        const std::uint64_t serial = ++lastSerial_;
        tasks_.emplace(timerId, Entry { serial, std::move(task) });
        serials_.emplace(serial, timerId);
        return serial;
    }

    void cancel(std::uint64_t serial)
    {
        const auto found = serials_.find(serial);
        if (found == serials_.end())
            return;
        killTimer(found->second);
        tasks_.erase(found->second);
        serials_.erase(found);
    }

    std::size_t pending() const { return tasks_.size(); }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        const int timerId = event->timerId();
        killTimer(timerId);
        const auto found = tasks_.find(timerId);
        if (found == tasks_.end())
            return;
        // Out of the table before it runs: the task may cancel its own handle, or schedule again.
        const std::function<void()> task = std::move(found->second.task);
        serials_.erase(found->second.serial);
        tasks_.erase(found);
        task();
    }

private:
    struct Entry {
        std::uint64_t serial;
        std::function<void()> task;
    };
    std::unordered_map<int, Entry> tasks_;
    std::unordered_map<std::uint64_t, int> serials_;
    std::uint64_t lastSerial_ = 0;
};

namespace {

class TimerTask final : public MainLoopScheduler::Task {
public:
    TimerTask(QObject* host, std::uint64_t serial, std::function<void(QObject*, std::uint64_t)> cancel)
        : host_(host)
        , serial_(serial)
        , cancel_(std::move(cancel))
    {
    }
    ~TimerTask() override { cancel(); }

    void cancel() override
    {
        if (host_)
            cancel_(host_.data(), serial_);
        host_.clear();
    }

private:
    QPointer<QObject> host_;
    std::uint64_t serial_;
    std::function<void(QObject*, std::uint64_t)> cancel_;
};

int delayMilliseconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ms = std::ceil(seconds * 1000.0);
    if (ms >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

} // namespace

QtMainLoopScheduler::QtMainLoopScheduler() : host_(std::make_unique<TimerHost>()) { }

QtMainLoopScheduler::~QtMainLoopScheduler() = default;

std::unique_ptr<MainLoopScheduler::Task> QtMainLoopScheduler::scheduleAfter(double seconds, std::function<void()> task)
{
    const std::uint64_t serial = host_->schedule(delayMilliseconds(seconds), std::move(task));
    return std::make_unique<TimerTask>(host_.get(), serial,
        [](QObject* host, std::uint64_t id) { static_cast<TimerHost*>(host)->cancel(id); });
}

std::size_t QtMainLoopScheduler::pendingTasks() const
{
    return host_->pending();
}

} // namespace Marrowick
