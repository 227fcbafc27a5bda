#pragma once

#include <chrono>
#include <memory>

namespace FileSystemInfrastructure {

// The time a `FileChangeWatcher` reads its debounce and re-open delays against. The system clock
// serves the application; tests drive a clock of their own and call the watcher's `synchronize()`
// after moving it on.
class FileChangeWatcherClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~FileChangeWatcherClock() = default;
    virtual TimePoint now() const = 0;

    // The monotonic clock of the system.
    static std::shared_ptr<const FileChangeWatcherClock> system();
};

} // namespace FileSystemInfrastructure
