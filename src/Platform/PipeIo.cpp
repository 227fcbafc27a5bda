/*
 * Reads and writes pipes with raw system calls, retrying interrupted ones and keeping a write's
 * SIGPIPE away from the process.
 */
#include "Platform/PipeIo.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace Platform {

ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipeOnly;
    ::sigemptyset(&pipeOnly);
    ::sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigset_t pendingBefore;
    ::sigpending(&pendingBefore);
    // A SIGPIPE that was pending beforehand was not raised by this write and must not be consumed
    // below.
    const bool alreadyPending = ::sigismember(&pendingBefore, SIGPIPE);

    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    // The signal calls below may change errno, so the write's own value is kept and put back at
    // the end.
    const int writeErrno = errno;

    if (written < 0 && writeErrno == EPIPE && !alreadyPending) {
        // The SIGPIPE is directed at this thread: take it before unblocking.
        const timespec noWait{0, 0};
        while (::sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    if (!::sigismember(&previous, SIGPIPE))
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = writeErrno;
    return written;
}

QByteArray readAvailable(int fd, bool& endOfFile)
{
    char buffer[PipeReadChunkBytes];
    ssize_t count;
    do {
        count = ::read(fd, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    // With EAGAIN the result is empty but endOfFile stays false: nothing yet, rather than
    // finished.
    endOfFile = count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    return count > 0 ? QByteArray(buffer, count) : QByteArray();
}

} // namespace Platform
