#pragma once

#include "Marrowick/Core/Executor.h"

namespace Marrowick {

// Runs engine results on the GUI thread: each task becomes a queued invocation on the
// application object, so tasks run in posting order from the event loop. Safe to post from any
// thread; tasks posted when no application exists, or left when it quits, never run.
class QtExecutor final : public Executor {
public:
    void post(std::function<void()> task) override;
};

} // namespace Marrowick
