/*
 * Follows a goal file by watching its folder and reports the trimmed text whenever it changes to
 * something new and not empty. Creating a monitor makes the file if absent, joins a watch shared
 * across the process, then reads once. Later events pass from the shared notifier to each
 * connected monitor, which filters them by watch and file name before reading again. Stopping
 * gives up the share of the watch and removes the file if this monitor made it and it is still
 * empty.
 */
#include "Terminal/AgentGoalFileMonitor.h"

#include "Platform/InotifyNotifier.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Terminal {

namespace {

// Watching the folder also catches a file that is replaced by a rename, which a watch on the old
// file would miss. IN_ONLYDIR makes the call fail if the path is no folder.
constexpr std::uint32_t folderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM
    | IN_ONLYDIR;

// One inotify instance serves every goal monitor of the process (the kernel allows few per user);
// monitors of one folder share its watch, counted here.
struct SharedWatches {
    std::unique_ptr<Platform::InotifyNotifier> notifier;
    // Number of monitors by watch descriptor.
    QHash<int, int> users;

    // Never destroyed: its socket notifier must not outlive the event loop at exit.
    static SharedWatches& instance()
    {
        static SharedWatches* shared = new SharedWatches;
        return *shared;
    }

    Platform::InotifyNotifier* ensureNotifier()
    {
        // A failed creation stores nothing, so the next monitor tries again.
        if (!notifier) {
            auto made = Platform::InotifyNotifier::create();
            if (!made)
                return nullptr;
            notifier = std::move(*made);
        }
        return notifier.get();
    }

    int add(const QString& folder)
    {
        Platform::InotifyNotifier* shared = ensureNotifier();
        if (!shared)
            return -1;
        const auto watch = shared->reader().addWatch(folder, folderEvents);
        if (!watch)
            return -1;
        // Within one inotify instance the kernel returns the same descriptor for the same folder,
        // so a second monitor raises the count to 2.
        ++users[*watch];
        return *watch;
    }

    void remove(int watch)
    {
        const auto found = users.find(watch);
        // The entry is already gone if the kernel dropped the watch together with its folder.
        if (found == users.end())
            return;
        if (--*found == 0) {
            users.erase(found);
            if (notifier)
                notifier->reader().removeWatch(watch);
        }
    }
};

// Drops an incomplete UTF-8 sequence that a cut at the read limit left at the end.
void dropCutSequence(QByteArray& bytes)
{
    // Steps back over at most three continuation bytes to the lead byte and compares the length it
    // announces. For "a" E2 82 the lead E2 wants three bytes but only two are there, so both go
    // and "a" remains.
    qsizetype lead = bytes.size();
    int continuation = 0;
    while (lead > 0 && continuation < 3 && (quint8(bytes[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuation;
    }
    if (lead == 0)
        return;
    const quint8 first = quint8(bytes[lead - 1]);
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (length > 1 && continuation + 1 < length)
        bytes.truncate(lead - 1);
}

} // namespace

std::unique_ptr<AgentGoalFileMonitor> AgentGoalFileMonitor::create(const QString& filePath)
{
    std::unique_ptr<AgentGoalFileMonitor> monitor(new AgentGoalFileMonitor(filePath));
    // The order matters: the file is made before the watch, so its creation raises no event, and
    // read after it, so a write in between is not missed. If the watch fails, destroying the
    // monitor removes the new empty file.
    monitor->ensureFileExists();
    if (!monitor->start())
        return nullptr;
    // Text found here is remembered as the last goal, so a callback set on the returned monitor
    // hears only of later changes.
    monitor->readGoal();
    return monitor;
}

AgentGoalFileMonitor::AgentGoalFileMonitor(QString filePath)
    : filePath_(std::move(filePath))
    , fileName_(QFile::encodeName(QFileInfo(filePath_).fileName()))
{
}

AgentGoalFileMonitor::~AgentGoalFileMonitor()
{
    stop();
}

bool AgentGoalFileMonitor::start()
{
    auto& shared = SharedWatches::instance();
    const int watch = shared.add(QFileInfo(filePath_).absolutePath());
    if (watch < 0)
        return false;
    watch_ = watch;
    // The signal carries the events of all watched folders; handle picks out its own.
    connection_ = connect(shared.notifier.get(), &Platform::InotifyNotifier::eventsRead, this,
        &AgentGoalFileMonitor::handle);
    return true;
}

void AgentGoalFileMonitor::stop()
{
    // Negative when the watch was never obtained or its folder vanished; there is then no share to
    // give back.
    if (watch_ >= 0) {
        disconnect(connection_);
        SharedWatches::instance().remove(watch_);
        watch_ = -1;
    }
    removeOwnEmptyFile();
}

void AgentGoalFileMonitor::ensureFileExists()
{
    // Never truncates, never follows a link: only an absent path gets a new empty file.
    const int fd = ::open(QFile::encodeName(filePath_).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    struct stat info {};
    // Device and inode identify the file itself, so another one later put at the same path is not
    // mistaken for it.
    if (::fstat(fd, &info) == 0)
        madeFile_ = std::pair(info.st_dev, info.st_ino);
    ::close(fd);
}

void AgentGoalFileMonitor::removeOwnEmptyFile()
{
    if (!madeFile_)
        return;
    const QByteArray path = QFile::encodeName(filePath_);
    struct stat info {};
    // Only the very file made here, and only while nothing has been written to it.
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0
        && std::pair(info.st_dev, info.st_ino) == *madeFile_)
        ::unlink(path.constData());
    madeFile_.reset();
}

void AgentGoalFileMonitor::handle(const QList<Platform::InotifyEvent>& events)
{
    // Events are collected first, so a burst of writes in one batch causes a single read.
    bool read = false;
    bool gone = false;
    for (const auto& event : events) {
        // An overflow means events were lost and names no watch, so the file is read in case it
        // changed.
        if (event.isOverflow()) {
            read = true;
            continue;
        }
        if (event.watch != watch_)
            continue;
        if (event.isWatchRemoved()) {
            // The folder itself went away: nothing more can be followed.
            disconnect(connection_);
            // Drops the whole count without a removal request, as the kernel has already discarded
            // the watch.
            SharedWatches::instance().users.remove(watch_);
            watch_ = -1;
            return;
        }
        if (event.name != fileName_)
            continue;
        if (event.mask & (IN_DELETE | IN_MOVED_FROM))
            gone = true;
        else
            read = true;
    }
    // After a rename away or a deletion the path may be empty; if a new file already took its
    // place, creation fails and that file is read as it is.
    if (gone)
        ensureFileExists();
    if (read || gone)
        readGoal();
}

void AgentGoalFileMonitor::readGoal()
{
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test then
    // rejects.
    const int fd = ::open(QFile::encodeName(filePath_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat info {};
    QByteArray bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.resize(maximumGoalBytes);
        qsizetype filled = 0;
        // A read may return less than asked, so it repeats until the limit, the end of the file or
        // an error.
        while (filled < maximumGoalBytes) {
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(maximumGoalBytes - filled));
            if (got <= 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
        // Only a full buffer can have cut a character; a file of exactly this size ends in a whole
        // one and loses nothing.
        if (filled == maximumGoalBytes)
            dropCutSequence(bytes);
    }
    ::close(fd);

    // Stateless makes an incomplete sequence at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // Invalid UTF-8, as from a half-written file, leaves the last goal in force until another
    // event.
    if (decoder.hasError())
        return;
    const QString goal = text.trimmed();
    // One save can raise several events; comparing with the last goal reports it once. The empty
    // file made here is passed over too.
    if (goal.isEmpty() || goal == lastGoal_)
        return;
    // Stored before the callback, so a read started from within it does not report the same goal
    // again.
    lastGoal_ = goal;
    if (onGoal)
        onGoal(goal);
}

} // namespace Terminal
