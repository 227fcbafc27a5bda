#pragma once

#include <functional>

namespace Marrowick {

// Runs work on the thread that owns an object (for a terminal, the thread that feeds it).
// Engine threads hand results to their owner only through this. The Qt host posts each task
// as a queued invocation on the main thread; hosts without an event loop use an
// InlineExecutor or a SerialExecutor.
class Executor {
public:
    virtual ~Executor() = default;

    // Schedules the task to run later on the owner's thread. Tasks run one at a time in the
    // order they were posted. Safe to call from any thread. A task that is dropped without
    // running (the host is shutting down) is destroyed, never run on another thread.
    virtual void post(std::function<void()> task) = 0;
};

} // namespace Marrowick
