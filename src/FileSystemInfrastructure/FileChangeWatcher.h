#pragma once

#include "FileSystemInfrastructure/FileChangeWatcherClock.h"

#include <QDateTime>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace FileSystemInfrastructure {

// Tells its owner when a watched file or folder changes on disk. Each burst of changes on one URL
// ends in one call of `onChange`, a debounce interval after its last change; a burst that goes on
// (a log written every 100 ms) is reported at least every `maximumDelay` meanwhile. A file's writes and
// growth count, and a folder's entries being added, removed or renamed; so do deleting, renaming
// or unmounting the watched path itself, after which the path is opened again 50 ms later, so a
// file saved by renaming a new one over it stays watched.
//
// One inotify instance and one thread per watcher, with a watch only on each URL asked for (never
// recursive). `watch`, `unwatch` and `unwatchAll` may be called from any thread and take effect
// on the watcher's thread in call order; `onChange` is called on that thread, and an owner that
// changes interface state from it moves to the main thread itself. URLs are standardized, so two
// spellings of one path share one entry. A path that cannot be watched (missing, no permission,
// the system's watch limit reached) is silently not watched.
class FileChangeWatcher {
public:
    static constexpr std::chrono::milliseconds rearmDelay { 50 };
    static constexpr std::chrono::milliseconds maximumDelay { 500 };
    static constexpr std::chrono::milliseconds timestampSlack { 2000 };

    explicit FileChangeWatcher(int debounceMilliseconds,
        std::shared_ptr<const FileChangeWatcherClock> clock = FileChangeWatcherClock::system());
    // Stops every watch and the thread; no call of `onChange` runs after it returns.
    ~FileChangeWatcher();
    FileChangeWatcher(const FileChangeWatcher&) = delete;
    FileChangeWatcher& operator=(const FileChangeWatcher&) = delete;

    // Read each time a notification runs; an unset callback drops notifications.
    void setOnChange(std::function<void(const QUrl&)> onChange);

    // With `changedSince`, a file modified at or after that time (less `timestampSlack`, the
    // coarsest step of file-system times) is reported once its watch is in place, and one that
    // no longer exists is reported at once: a change or a delete made between a read of the file
    // and its watch is not missed.
    void watch(const QUrl& url, std::optional<QDateTime> changedSince = std::nullopt);
    // Also cancels the URL's pending notification and any pending re-open.
    void unwatch(const QUrl& url);
    void unwatchAll();

    // Returns once the watcher's thread has handled every earlier call, every change the system
    // has queued by now, and every delay that is due by the clock.
    void synchronize();
    // The URLs watched now (after the earlier calls took effect).
    qsizetype watchedCount();

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace FileSystemInfrastructure
