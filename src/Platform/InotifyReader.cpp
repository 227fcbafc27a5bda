/*
 * Wraps an inotify descriptor and an eventfd, the second serving only to interrupt a wait. A
 * reading loop blocks in waitForEvents, which polls both, and then calls readEvents, which turns
 * the raw byte stream into events; another thread ends the wait through wake. Both descriptors are
 * non-blocking, so once the queue is empty a read returns instead of stalling the loop.
 */
#include "Platform/InotifyReader.h"

#include <QFile>

#include <sys/eventfd.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform {

namespace {

// Enough for hundreds of events per read; one read never holds a partial event.
constexpr std::size_t ReadBufferBytes = 64 * 1024;
// Reads per call before handing back what was decoded, so a flood cannot hold the caller for ever.
constexpr int MaxReadsPerCall = 16;

} // namespace

std::expected<std::unique_ptr<InotifyReader>, SystemError> InotifyReader::create()
{
    UniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify)
        return std::unexpected(SystemError{"inotify_init1", errno});
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake)
        return std::unexpected(SystemError{"eventfd", errno});
    return std::unique_ptr<InotifyReader>(new InotifyReader(std::move(inotify), std::move(wake)));
}

InotifyReader::InotifyReader(UniqueFd inotify, UniqueFd wake)
    : inotify_(std::move(inotify))
    , wake_(std::move(wake))
{
}

InotifyReader::~InotifyReader() = default;

std::expected<int, SystemError> InotifyReader::addWatch(const QString& path, std::uint32_t mask)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int watch = ::inotify_add_watch(inotify_.get(), encoded.constData(), mask);
    if (watch < 0)
        return std::unexpected(SystemError{"inotify_add_watch", errno});
    return watch;
}

bool InotifyReader::removeWatch(int watch)
{
    return ::inotify_rm_watch(inotify_.get(), watch) == 0;
}

std::vector<InotifyEvent> InotifyReader::readEvents()
{
    std::vector<InotifyEvent> events;
    alignas(inotify_event) char buffer[ReadBufferBytes];
    // An interrupted read uses up one of the turns too. Events left when the turns run out stay
    // queued in the kernel, so the descriptor remains readable and the next call picks them up.
    for (int reads = 0; reads < MaxReadsPerCall; ++reads) {
        const ssize_t count = ::read(inotify_.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // EAGAIN: drained
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= count;) {
            inotify_event header;
            std::memcpy(&header, buffer + offset, sizeof header);
            InotifyEvent event;
            event.watch = header.wd;
            event.mask = header.mask;
            event.cookie = header.cookie;
            if (header.len > 0) {
                // The name is NUL-padded to an aligned length.
                const char* name = buffer + offset + sizeof(inotify_event);
                event.name = QByteArray(name, static_cast<qsizetype>(::strnlen(name, header.len)));
            }
            events.push_back(std::move(event));
            // Records vary in length: with a 16-byte header, a.txt padded to a len of 16 moves the
            // offset by 32, while an event without a name moves it by 16.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + header.len);
        }
    }
    return events;
}

InotifyReader::WaitResult InotifyReader::waitForEvents(std::optional<std::chrono::milliseconds> timeout)
{
    pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        int waitMs = -1;
        if (timeout) {
            // Measured against the fixed deadline, so an interrupted wait does not start over: 100
            // ms interrupted after 30 leaves 70. Rounding up keeps a remainder under one
            // millisecond from ending the wait early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            waitMs = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        const int ready = ::poll(fds, 2, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return WaitResult::TimedOut;
        // A wake wins over events that are ready at the same time; those stay queued. The read
        // resets the counter, so several wakes before it give a single Woken.
        if (fds[1].revents != 0) {
            eventfd_t drained;
            ::eventfd_read(wake_.get(), &drained);
            return WaitResult::Woken;
        }
        return WaitResult::EventsReady;
    }
}

void InotifyReader::wake()
{
    ::eventfd_write(wake_.get(), 1);
}

} // namespace Platform
