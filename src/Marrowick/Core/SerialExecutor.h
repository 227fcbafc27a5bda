#pragma once

#include "Marrowick/Core/Executor.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Marrowick {

// A task queue that the owner's thread drains itself: a minimal event loop for hosts without
// one (headless use, tests, benchmarks). post() is thread-safe; the run functions are called
// by the owning thread only.
class SerialExecutor final : public Executor {
public:
    void post(std::function<void()> task) override;

    // Runs the tasks queued at the moment of the call (not those they post); returns how many ran.
    std::size_t runPending();

    // Runs tasks as they arrive until done() holds or the timeout passes; returns done().
    // done() is checked before each task and every few milliseconds while the queue is empty.
    bool runUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout);

    std::size_t queuedCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace Marrowick
