#pragma once

#include "Marrowick/Core/Executor.h"

namespace Marrowick {

// Runs each task at once on the posting thread. Meant for owners that are themselves
// thread-safe, and for synchronous delivery without an event loop.
class InlineExecutor final : public Executor {
public:
    void post(std::function<void()> task) override { task(); }
};

} // namespace Marrowick
