/*
 * Queues tasks under a mutex and runs them on the draining thread with the lock released, so a
 * task may post more work without deadlocking. A post wakes a waiting runUntil; runPending never
 * waits for tasks.
 */
#include "Marrowick/Core/SerialExecutor.h"

#include <algorithm>
#include <utility>

namespace Marrowick {

namespace {
constexpr auto recheckInterval = std::chrono::milliseconds(2);
}

void SerialExecutor::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    arrived_.notify_one();
}

std::size_t SerialExecutor::runPending()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Takes the whole queue in one step. Tasks posted while the batch runs land in the emptied
        // queue, so the call ends even if tasks keep reposting themselves.
        batch.swap(tasks_);
    }
    const std::size_t count = batch.size();
    while (!batch.empty()) {
        auto task = std::move(batch.front());
        batch.pop_front();
        task();
    }
    return count;
}

bool SerialExecutor::runUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // Wake now and then even without a task: done() may watch state that another
            // thread changes without posting anything.
            const auto wake = std::min(deadline, std::chrono::steady_clock::now() + recheckInterval);
            if (!arrived_.wait_until(lock, wake, [&] { return !tasks_.empty(); })) {
                // Reached only with an empty queue: a task that is already waiting still runs
                // after the deadline.
                if (std::chrono::steady_clock::now() >= deadline) {
                    break;
                }
                continue;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    return done();
}

std::size_t SerialExecutor::queuedCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

} // namespace Marrowick
