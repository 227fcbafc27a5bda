#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Marrowick {

// The engine's one-shot timers on the Qt event loop of the thread that creates the scheduler
// (the GUI thread). Each task gets its own single-shot QTimer owned by the scheduler, so
// destroying the scheduler drops every pending task unrun; a handle refers to its timer weakly
// and may outlive both the task and the scheduler.
class QtMainLoopScheduler final : public MainLoopScheduler {
public:
    QtMainLoopScheduler();
    ~QtMainLoopScheduler() override;

    // Rounds the delay up to whole milliseconds (negative delays count as zero).
    std::unique_ptr<Task> scheduleAfter(double seconds, std::function<void()> task) override;

private:
    // Parent of the timers; deleting it stops them all.
    std::unique_ptr<QObject> owner_;
};

} // namespace Marrowick
