#pragma once

#include "Marrowick/Core/HostReferences.h"

#include <chrono>
#include <functional>
#include <memory>

namespace Marrowick {

// The host's event loop as the engine sees it: run a task once, some seconds from now, on the
// thread that feeds the terminals. The Qt host implements it with a single-shot timer; tests
// use a manual clock. The engine holds a scheduler without owning it: a host clears it from
// every terminal (`Terminal::detachHost`) before the scheduler goes away.
class MainLoopScheduler {
public:
    // A pending task. Cancelling, or destroying the handle, makes sure the task never runs; both
    // are allowed after the task ran and from inside the running task itself (so an
    // implementation must not free the running function when its handle goes away).
    class Task {
    public:
        virtual ~Task() = default;
        virtual void cancel() = 0;
    };

    virtual ~MainLoopScheduler() = default;
    virtual std::unique_ptr<Task> scheduleAfter(double seconds, std::function<void()> task) = 0;
    // The clock the delays count on, in seconds from any fixed origin: a task that fires before a
    // deadline moved on asks how much is left. A test's manual clock gives its own.
    virtual double secondsNow() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    friend class Terminal;
    HostReferences terminals_;
};

} // namespace Marrowick
