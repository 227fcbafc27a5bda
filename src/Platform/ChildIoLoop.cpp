#include "Platform/ChildIoLoop.h"

#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace Platform {

namespace {

// Reads of what a killed child's pipes still buffer (a pipe holds 64 KiB by default).
constexpr int FinalReads = 16;

// Writes without the process dying of SIGPIPE when the reader is gone: the signal is blocked in
// this thread for the write and a SIGPIPE the write raised is consumed, so the write just fails
// with EPIPE.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipeOnly;
    ::sigemptyset(&pipeOnly);
    ::sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigset_t pendingBefore;
    ::sigpending(&pendingBefore);
    const bool alreadyPending = ::sigismember(&pendingBefore, SIGPIPE);

    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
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

} // namespace

ChildIoLoop::ChildIoLoop(ChildProcess& child, int wakeFd)
    : child_(child)
    , wakeFd_(wakeFd)
{
}

void ChildIoLoop::closeInput()
{
    child_.standardInput().reset();
}

void ChildIoLoop::stopGroup(std::chrono::milliseconds grace)
{
    if (killAt_ || killed_)
        return;
    child_.signalGroup(SIGTERM);
    killAt_ = Clock::now() + grace;
}

void ChildIoLoop::killGroup()
{
    child_.signalGroup(SIGKILL);
    killed_ = true;
}

bool ChildIoLoop::readStream(UniqueFd& fd, bool standardError)
{
    char buffer[ReadChunkBytes];
    ssize_t count;
    do {
        count = ::read(fd.get(), buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count > 0 && onRead)
        onRead(standardError, QByteArray(buffer, count));
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        fd.reset();
    return count > 0;
}

int ChildIoLoop::pollTimeoutMs() const
{
    std::optional<Clock::time_point> next;
    if (deadline_ && !deadlinePassed_)
        next = deadline_;
    if (killAt_ && !killed_ && (!next || *killAt_ < *next))
        next = killAt_;
    if (!next)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
}

ExitStatus ChildIoLoop::run()
{
    UniqueFd& input = child_.standardInput();
    UniqueFd& output = child_.standardOutput();
    UniqueFd& error = child_.standardError();

    for (;;) {
        const bool exited = child_.exitStatus().has_value();
        if (exited && (killed_ || (!output && !error))) {
            // Whatever the pipes still buffer is the child's last output; a process outside the group
            // may hold them open and keep writing, so read a bounded amount of what is there.
            for (auto [fd, standardError] : {std::pair{&output, false}, std::pair{&error, true}})
                for (int reads = 0; reads < FinalReads && *fd && readStream(*fd, standardError); ++reads) {
                }
            break;
        }

        const QByteArrayView waiting = input && pendingInput ? pendingInput() : QByteArrayView();
        enum Slot { Input, Output, Error, Exit, Wake, SlotCount };
        pollfd fds[SlotCount] = {
            {waiting.isEmpty() ? -1 : input.get(), POLLOUT, 0},
            {output ? output.get() : -1, POLLIN, 0},
            {error ? error.get() : -1, POLLIN, 0},
            {exited ? -1 : child_.pidfd(), POLLIN, 0},
            {killed_ ? -1 : wakeFd_, POLLIN, 0},
        };
        if (::poll(fds, SlotCount, pollTimeoutMs()) < 0 && errno != EINTR) {
            // Cannot happen with valid descriptors; never leave the child running.
            killGroup();
            continue;
        }

        if (fds[Wake].revents != 0 && onWake)
            onWake();
        if (fds[Input].revents != 0 && input) {
            const ssize_t written = writeWithoutSigpipe(input.get(), waiting.data(), static_cast<size_t>(waiting.size()));
            if (written > 0 && onWritten) {
                onWritten(written);
            } else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                const int failure = errno;
                input.reset();
                if (onInputFailed)
                    onInputFailed(failure);
            }
        }
        if (fds[Output].revents != 0 && output)
            readStream(output, false);
        if (fds[Error].revents != 0 && error)
            readStream(error, true);
        if (fds[Exit].revents != 0)
            child_.tryReap();

        const Clock::time_point now = Clock::now();
        const bool finished = child_.exitStatus() && !output && !error;
        if (deadline_ && !deadlinePassed_ && !finished && now >= *deadline_) {
            deadlinePassed_ = true;
            if (onDeadline)
                onDeadline();
        }
        if (killAt_ && !killed_ && now >= *killAt_) {
            if (child_.groupAlive())
                child_.signalGroup(SIGKILL);
            killed_ = true;
        }
    }
    return child_.waitForExit();
}

} // namespace Platform
