#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace Marrowick {

// The engine's one-shot timers on the Qt event loop of the thread that creates the scheduler
// (the GUI thread). Every task is a timer of one object the scheduler owns, so destroying the
// scheduler drops every pending task unrun; a handle refers to its task weakly and may outlive
// both the task and the scheduler. A task that runs costs one wake-up of the event loop and
// posts nothing (a blinking caret wakes the loop only for its own steps).
class QtMainLoopScheduler final : public MainLoopScheduler {
public:
    QtMainLoopScheduler();
    ~QtMainLoopScheduler() override;

    // Rounds the delay up to whole milliseconds (negative delays count as zero).
    std::unique_ptr<Task> scheduleAfter(double seconds, std::function<void()> task) override;

    // Tasks scheduled and neither run nor cancelled.
    std::size_t pendingTasks() const;

private:
    class TimerHost;
    std::unique_ptr<TimerHost> host_;
};

} // namespace Marrowick
