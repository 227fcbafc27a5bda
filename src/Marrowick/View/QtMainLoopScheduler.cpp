#include "Marrowick/View/QtMainLoopScheduler.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace Marrowick {

namespace {

class TimerTask final : public MainLoopScheduler::Task {
public:
    explicit TimerTask(QTimer* timer) : timer_(timer) { }
    ~TimerTask() override { cancel(); }

    void cancel() override
    {
        if (!timer_)
            return;
        timer_->stop();
        // Deferred: the cancel may come from inside the timer's own timeout.
        timer_->deleteLater();
        timer_.clear();
    }

private:
    QPointer<QTimer> timer_;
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

QtMainLoopScheduler::QtMainLoopScheduler() : owner_(std::make_unique<QObject>()) { }

QtMainLoopScheduler::~QtMainLoopScheduler() = default;

std::unique_ptr<MainLoopScheduler::Task> QtMainLoopScheduler::scheduleAfter(double seconds, std::function<void()> task)
{
    auto* timer = new QTimer(owner_.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, task = std::move(task)] {
        timer->deleteLater();
        task();
    });
    timer->start(delayMilliseconds(seconds));
    return std::make_unique<TimerTask>(timer);
}

} // namespace Marrowick
