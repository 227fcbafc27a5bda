/*
 * Turns inotify events into debounced callbacks per path on a thread that each watcher owns. Calls
 * to watch and unwatch only queue commands; the thread loops through waiting, draining kernel
 * events, applying the queued commands, running what is due and then releasing callers blocked in
 * synchronize(). The watch tables and the deadlines belong to that thread and need no lock, while
 * the queue, the callback and the published count are shared under one mutex. An event sets a
 * deadline for its path, and the earliest deadline bounds the next wait. If no inotify reader can
 * be created, no thread starts and the calls do nothing.
 */
#include "FileSystemInfrastructure/FileChangeWatcher.h"

#include "Platform/InotifyReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>

#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcFileChangeWatcher, "tolva.fileChangeWatcher", QtWarningMsg)

namespace FileSystemInfrastructure {

namespace {

using Clock = FileChangeWatcherClock;
using TimePoint = Clock::TimePoint;

class SystemClock final : public FileChangeWatcherClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// A file reports writes and growth; a folder its entries coming and going. Both report their own
// deletion, renaming and unmounting (IN_IGNORED and IN_UNMOUNT always come). IN_ATTRIB tells a file
// lost a link: its inode is looked at again, since IN_DELETE_SELF waits for the last open
// descriptor to close.
constexpr std::uint32_t FileMask = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t FolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t EntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// IN_IGNORED counts as well, so a watch the kernel dropped for whatever reason leads to an attempt
// to reopen the path.
constexpr std::uint32_t Gone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// Gives the key under which the tables hold a path: "/a/b/../c/" becomes "/a/c". The clean-up
// works on the text alone, so a link and its target stay two entries.
QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

std::shared_ptr<const FileChangeWatcherClock> FileChangeWatcherClock::system()
{
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

class FileChangeWatcher::Worker {
public:
    Worker(std::chrono::milliseconds debounce, std::shared_ptr<const Clock> clock)
        : debounce_(debounce)
        , clock_(std::move(clock))
    {
        auto reader = Platform::InotifyReader::create();
        if (!reader) {
            qCWarning(lcFileChangeWatcher) << "cannot watch files:" << reader.error().operation << reader.error().message();
            return;
        }
        reader_ = std::move(*reader);
        // Started last, since run() uses `reader_` from its first step.
        thread_ = std::thread([this] { run(); });
    }

    // Stop travels through the queue like other commands, so the thread finishes its current pass,
    // callbacks included, before it ends. This must not run inside `onChange`: join() would wait
    // for its own thread.
    ~Worker()
    {
        if (!reader_)
            return;
        post({ Command::Stop, {}, nullptr });
        thread_.join();
    }

    void setOnChange(std::function<void(const QUrl&)> onChange)
    {
        // The thread copies the callback under this lock and calls it later, so the previous
        // callback may still be running when this returns.
        std::lock_guard lock(mutex_);
        onChange_ = std::move(onChange);
    }

    void watch(const QUrl& url, std::optional<QDateTime> changedSince)
    {
        post({ Command::Watch, standardizedPath(url), nullptr, std::move(changedSince) });
    }
    void unwatch(const QUrl& url) { post({ Command::Unwatch, standardizedPath(url), nullptr }); }
    void unwatchAll() { post({ Command::UnwatchAll, {}, nullptr }); }

    // Blocks until the thread has finished a pass that included this command. Calling it from
    // `onChange` would wait forever, because the pass that must release the barrier is the one
    // running the callback.
    void synchronize()
    {
        if (!reader_)
            return;
        Barrier barrier;
        post({ Command::Synchronize, {}, &barrier });
        std::unique_lock lock(barrier.mutex);
        // The predicate covers a release that came before the wait began; without it that
        // notification would be lost.
        barrier.condition.wait(lock, [&] { return barrier.done; });
    }

    // Synchronizing first makes the count reflect the earlier calls. A path whose watch was
    // dropped still counts until its reopen has run.
    qsizetype watchedCount()
    {
        synchronize();
        std::lock_guard lock(mutex_);
        return publishedCount_;
    }

private:
    struct Barrier {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    struct Command {
        enum Kind { Watch, Unwatch, UnwatchAll, Synchronize, Stop } kind;
        QString path;
        // Points into the stack frame of a blocked synchronize(), so it is valid only until
        // release(); null for the other kinds.
        Barrier* barrier;
        std::optional<QDateTime> changedSince = std::nullopt;
    };
    // Device and inode record which object was watched, because the path may later name a
    // different one.
    struct Watch {
        int descriptor = -1; // -1 once the kernel dropped it
        dev_t device = 0;
        ino_t inode = 0;
    };

    void post(Command command)
    {
        if (!reader_) {
            if (command.barrier)
                release(*command.barrier);
            return;
        }
        bool wasEmpty = false;
        {
            std::lock_guard lock(mutex_);
            // A command that finds others waiting relies on the wake of the one that found the
            // queue empty. The test and the push share one lock, so the thread cannot empty the
            // queue between them.
            wasEmpty = commands_.empty();
            commands_.push_back(std::move(command));
        }
        // The thread takes the whole queue at once: one wake per batch, not one per call.
        if (wasEmpty)
            reader_->wake();
    }

    static void release(Barrier& barrier)
    {
        // Notifying with the lock held keeps the waiter from returning, and so destroying the
        // barrier, before notify_all() is done with it.
        std::lock_guard lock(barrier.mutex);
        barrier.done = true;
        barrier.condition.notify_all();
    }

    void run()
    {
        std::vector<Barrier*> barriers;
        for (;;) {
            reader_->waitForEvents(timeUntilNextDeadline());
            // Drain what the kernel queued before taking the calls, so a synchronize() sees every
            // change made before it.
            for (auto events = reader_->readEvents(); !events.empty(); events = reader_->readEvents()) {
                for (const Platform::InotifyEvent& event : events)
                    handle(event);
            }
            std::deque<Command> commands;
            {
                std::lock_guard lock(mutex_);
                // The lock covers only the swap, so callers can post while the batch is applied;
                // the first of them finds an empty queue and wakes the thread again.
                commands.swap(commands_);
            }
            bool stopping = false;
            for (Command& command : commands) {
                switch (command.kind) {
                case Command::Watch:
                    // The watch comes before the time check: a write made earlier shows in the
                    // modification time, a later one arrives as an event. In the reverse order a
                    // write between the two steps would be missed.
                    startWatching(command.path);
                    // Written, or gone, since it was read.
                    if (command.changedSince
                        && (watches_.contains(command.path) ? modifiedSince(command.path, *command.changedSince) : !exists(command.path)))
                        scheduleNotification(command.path);
                    break;
                case Command::Unwatch:
                    stopWatching(command.path);
                    break;
                case Command::UnwatchAll:
                    stopAll();
                    break;
                case Command::Synchronize:
                    barriers.push_back(command.barrier);
                    break;
                case Command::Stop:
                    stopping = true;
                    break;
                }
            }
            // Pending notifications are dropped here, not delivered. Barriers taken in the same
            // batch must still be released, or their callers would never wake.
            if (stopping) {
                stopAll();
                for (Barrier* barrier : barriers)
                    release(*barrier);
                return;
            }
            // Reopening can change `watches_`, so the count is published after it. Barriers come
            // last, so synchronize() returns only once the callbacks due in this pass have run.
            runDueWork();
            {
                std::lock_guard lock(mutex_);
                publishedCount_ = watches_.size();
            }
            for (Barrier* barrier : barriers)
                release(*barrier);
            barriers.clear();
        }
    }

    std::optional<std::chrono::milliseconds> timeUntilNextDeadline() const
    {
        std::optional<TimePoint> next;
        for (const TimePoint& at : notifyAt_)
            next = next ? std::min(*next, at) : at;
        for (const TimePoint& at : reopenAt_)
            next = next ? std::min(*next, at) : at;
        if (!next)
            return std::nullopt;
        // Rounds up, so the wait does not end short of the deadline: with 0.4 ms left, truncation
        // would give 0 and the loop would spin until the time came. An overdue deadline gives a
        // negative value, raised to 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - clock_->now());
        return std::max(left, std::chrono::milliseconds(0));
    }

    void runDueWork()
    {
        const TimePoint now = clock_->now();
        QStringList reopen;
        for (auto it = reopenAt_.begin(); it != reopenAt_.end();) {
            if (it.value() <= now) {
                reopen.append(it.key());
                it = reopenAt_.erase(it);
            } else {
                ++it;
            }
        }
        // Reopens go before notifications, so when both are due the new watch stands before the
        // owner is told, and a write after the owner's read raises an event.
        for (const QString& path : reopen)
            startWatching(path);

        QStringList due;
        for (auto it = notifyAt_.begin(); it != notifyAt_.end();) {
            if (it.value() <= now) {
                due.append(it.key());
                it = notifyAt_.erase(it);
            } else {
                ++it;
            }
        }
        // Ends the burst, so the next change starts a new one with its own maximum delay.
        for (const QString& path : std::as_const(due))
            burstStarts_.remove(path);
        if (due.isEmpty())
            return;
        // Copied under the lock and called without it, so the callback may itself call
        // setOnChange(), watch() or unwatch() without deadlock.
        std::function<void(const QUrl&)> onChange;
        {
            std::lock_guard lock(mutex_);
            onChange = onChange_;
        }
        if (!onChange)
            return;
        // An unwatch() made by the callback is only queued, so paths already in `due` are still
        // reported in this pass.
        for (const QString& path : due)
            onChange(QUrl::fromLocalFile(path));
    }

    // Each change pushes the call back by the debounce, but never past `maximumDelay` after the
    // burst's first change.
    void scheduleNotification(const QString& path)
    {
        const TimePoint now = clock_->now();
        auto started = burstStarts_.constFind(path);
        if (started == burstStarts_.cend())
            started = burstStarts_.insert(path, now);
        // With a debounce of 100 ms and changes every 50 ms from time 0, the change at 450 asks
        // for 550 but gets 500, the cap. A debounce of 800 raises the cap to 800, so a single
        // change still waits its full debounce.
        notifyAt_.insert(path, std::min(now + debounce_, *started + std::max(debounce_, FileChangeWatcher::maximumDelay)));
    }
    // A later call replaces the time, so a delete followed by the kernel's removal of the watch
    // ends in one reopen, 50 ms after the last event.
    void scheduleReopen(const QString& path) { reopenAt_.insert(path, clock_->now() + rearmDelay); }

    void handle(const Platform::InotifyEvent& event)
    {
        // Tested before the lookup in `paths_`, since an overflow belongs to no single watch. The
        // reopen keeps a watch whose path still names the same object.
        if (event.isOverflow()) {
            // Changes were lost: every path may have changed, been deleted or replaced.
            for (auto it = watches_.cbegin(); it != watches_.cend(); ++it) {
                scheduleReopen(it.key());
                scheduleNotification(it.key());
            }
            return;
        }
        const auto owners = paths_.constFind(event.watch);
        if (owners == paths_.cend())
            return; // a watch this watcher removed itself
        // A copy, because the entry it comes from may be removed just below.
        const QStringList paths = *owners;
        if (event.isWatchRemoved()) {
            paths_.remove(event.watch);
            for (const QString& path : paths) {
                // The path keeps its entry until the reopen, but -1 tells detach() that there is
                // no kernel watch left to remove and startWatching() that a new one is needed.
                if (auto watch = watches_.find(path); watch != watches_.end())
                    watch->descriptor = -1;
            }
        }
        for (const QString& path : paths) {
            // A name means the event is about an entry inside a watched folder, so it says nothing
            // about the folder itself being gone.
            if (!event.name.isEmpty()) {
                if (event.mask & EntryChanges)
                    scheduleNotification(path);
                continue;
            }
            bool gone = (event.mask & Gone) != 0;
            // Permission or time changes raise IN_ATTRIB too; the path then still leads to the
            // same inode and nothing is reported.
            if (!gone && (event.mask & IN_ATTRIB))
                gone = !stillSameInode(path);
            if (gone)
                scheduleReopen(path);
            if (gone || (event.mask & IN_MODIFY))
                scheduleNotification(path);
        }
    }

    // Follows links, so a link whose target is missing does not exist here, and neither does a
    // path that stat() cannot reach.
    static bool exists(const QString& path)
    {
        struct stat status;
        return ::stat(QFile::encodeName(path).constData(), &status) == 0;
    }

    static bool modifiedSince(const QString& path, const QDateTime& since)
    {
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return false;
        // In milliseconds: 12 s and 345,678,901 ns give 12,345. With `since` at 14,345 the limit
        // is also 12,345, and the file counts as modified.
        const qint64 modified = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
        return modified >= since.toMSecsSinceEpoch() - timestampSlack.count();
    }

    bool stillSameInode(const QString& path) const
    {
        const auto watch = watches_.constFind(path);
        struct stat status;
        // Inode numbers are unique only within one file system, so the device is compared too.
        return watch != watches_.cend() && ::stat(QFile::encodeName(path).constData(), &status) == 0
            && status.st_dev == watch->device && status.st_ino == watch->inode;
    }

    void detach(const QString& path)
    {
        const auto watch = watches_.constFind(path);
        if (watch == watches_.cend())
            return;
        const int descriptor = watch->descriptor;
        watches_.erase(watch);
        if (descriptor < 0)
            return;
        auto owners = paths_.find(descriptor);
        if (owners == paths_.end())
            return;
        owners->removeAll(path);
        // If "/a" and "/b" are hard links sharing descriptor 7, detaching "/a" leaves "/b" and the
        // kernel watch in place; detaching "/b" then removes both. With the entry erased, handle()
        // ignores late events for 7.
        if (owners->isEmpty()) {
            paths_.erase(owners);
            reader_->removeWatch(descriptor);
        }
    }

    // Serves both new requests and reopens, and may be repeated for a path. If nothing exists
    // there, the old entry is dropped and no further attempt is scheduled.
    void startWatching(const QString& path)
    {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status;
        const bool exists = ::stat(encoded.constData(), &status) == 0;
        if (const auto watch = watches_.constFind(path); watch != watches_.cend()) {
            // The same object under the path: its watch stands.
            if (exists && watch->descriptor >= 0 && watch->device == status.st_dev && watch->inode == status.st_ino)
                return;
            detach(path);
        }
        if (!exists)
            return;
        // The mask depends only on the object's type, so a second path to the same inode asks for
        // the same events as the first.
        const auto descriptor = reader_->addWatch(path, S_ISDIR(status.st_mode) ? FolderMask : FileMask);
        if (!descriptor) {
            // Logged once per watcher, as later paths would most likely fail in the same way;
            // other errors are not logged.
            if (descriptor.error().code == ENOSPC && !warnedAboutLimit_) {
                warnedAboutLimit_ = true;
                qCWarning(lcFileChangeWatcher) << "the system's limit of watches is reached (fs.inotify.max_user_watches);"
                                               << path << "and later paths are not watched";
            }
            return;
        }
        // The object actually watched, if the path changed between the two calls.
        ::stat(encoded.constData(), &status);
        watches_.insert(path, Watch { *descriptor, status.st_dev, status.st_ino });
        QStringList& owners = paths_[*descriptor];
        if (!owners.contains(path))
            owners.append(path);
    }

    // The deadlines must go as well as the watch: one left in `reopenAt_` would start watching the
    // path again.
    void stopWatching(const QString& path)
    {
        notifyAt_.remove(path);
        burstStarts_.remove(path);
        reopenAt_.remove(path);
        detach(path);
    }

    void stopAll()
    {
        notifyAt_.clear();
        burstStarts_.clear();
        reopenAt_.clear();
        // Goes by descriptor, so a watch shared by several paths is removed once. Those the kernel
        // dropped have already left `paths_`.
        for (auto it = paths_.cbegin(); it != paths_.cend(); ++it)
            reader_->removeWatch(it.key());
        paths_.clear();
        watches_.clear();
    }

    const std::chrono::milliseconds debounce_;
    const std::shared_ptr<const Clock> clock_;
    std::unique_ptr<Platform::InotifyReader> reader_;
    std::thread thread_;

    // Shared with the callers' threads.
    std::mutex mutex_;
    std::deque<Command> commands_;
    std::function<void(const QUrl&)> onChange_;
    qsizetype publishedCount_ = 0;

    // The watcher thread's own.
    QHash<QString, Watch> watches_;
    QHash<int, QStringList> paths_; // one inode, one descriptor: several paths may share it
    // Has the same keys as `burstStarts_`. A path can be here without being watched, which is how
    // a deletion is still reported.
    QHash<QString, TimePoint> notifyAt_;
    QHash<QString, TimePoint> burstStarts_; // the first change of each pending notification
    QHash<QString, TimePoint> reopenAt_;
    bool warnedAboutLimit_ = false;
};

FileChangeWatcher::FileChangeWatcher(int debounceMilliseconds, std::shared_ptr<const FileChangeWatcherClock> clock)
    : worker_(std::make_unique<Worker>(std::chrono::milliseconds(debounceMilliseconds), std::move(clock)))
{
}

// Defined here, where Worker is complete, as the unique_ptr needs in order to delete it.
FileChangeWatcher::~FileChangeWatcher() = default;

void FileChangeWatcher::setOnChange(std::function<void(const QUrl&)> onChange) { worker_->setOnChange(std::move(onChange)); }
void FileChangeWatcher::watch(const QUrl& url, std::optional<QDateTime> changedSince) { worker_->watch(url, std::move(changedSince)); }
void FileChangeWatcher::unwatch(const QUrl& url) { worker_->unwatch(url); }
void FileChangeWatcher::unwatchAll() { worker_->unwatchAll(); }
void FileChangeWatcher::synchronize() { worker_->synchronize(); }
qsizetype FileChangeWatcher::watchedCount() { return worker_->watchedCount(); }

} // namespace FileSystemInfrastructure
