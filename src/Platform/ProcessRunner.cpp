#include "Platform/ProcessRunner.h"

#include "Platform/ChildProcess.h"
#include "Platform/PipeIo.h"

#include <QPromise>

#include <sys/eventfd.h>

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <memory>

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Reads of what a killed child's pipes still buffer (a pipe holds 64 KiB by default).
constexpr int FinalReads = 16;

// One output stream's bytes under its cap.
class Capture {
public:
    Capture(qsizetype cap, ProcessRunner::Overflow policy)
        : cap_(std::max<qsizetype>(cap, 0))
        , policy_(policy)
    {
    }

    // Adds a chunk; true when this chunk was the first to pass the cap.
    bool append(const QByteArray& chunk)
    {
        const bool wasTruncated = truncated_;
        if (policy_ == ProcessRunner::Overflow::KeepLast) {
            bytes_.append(chunk);
            if (bytes_.size() > cap_) {
                truncated_ = true;
                // Trim in large steps so a flood costs amortised constant time per byte.
                if (bytes_.size() > cap_ + std::max(cap_, PipeReadChunkBytes))
                    bytes_.remove(0, bytes_.size() - cap_);
            }
        } else {
            const qsizetype room = cap_ - bytes_.size();
            bytes_.append(chunk.constData(), std::min(room, chunk.size()));
            truncated_ = truncated_ || chunk.size() > room;
        }
        return truncated_ && !wasTruncated;
    }

    QByteArray take()
    {
        if (bytes_.size() > cap_)
            bytes_.remove(0, bytes_.size() - cap_);
        return std::move(bytes_);
    }
    bool truncated() const { return truncated_; }

private:
    QByteArray bytes_;
    qsizetype cap_;
    ProcessRunner::Overflow policy_;
    bool truncated_ = false;
};

int millisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
}

} // namespace

ProcessRunner::ProcessRunner(int maxConcurrentRuns)
    : abort_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    pool_.setMaxThreadCount(maxConcurrentRuns);
    qRegisterMetaType<Platform::ProcessRunner::Result>();
}

ProcessRunner::~ProcessRunner()
{
    aborting_ = true;
    ::eventfd_write(abort_.get(), 1);
    pool_.waitForDone();
}

ProcessRunner& ProcessRunner::shared()
{
    static ProcessRunner runner;
    return runner;
}

QFuture<ProcessRunner::Result> ProcessRunner::run(ProcessSpec spec, Options options)
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool_.start([this, promise, spec = std::move(spec), options = std::move(options)] {
        promise->addResult(runSync(spec, options));
        promise->finish();
    });
    return future;
}

ProcessRunner::Result ProcessRunner::runSync(const ProcessSpec& spec, const Options& options)
{
    Result result;
    if (aborting_) {
        result.launchError = SystemError{"posix_spawn", ECANCELED};
        return result;
    }
    auto spawned = ChildProcess::spawn(spec);
    if (!spawned) {
        result.launchError = spawned.error();
        return result;
    }
    ChildProcess& child = *spawned;
    UniqueFd& input = child.standardInput();
    UniqueFd& output = child.standardOutput();
    UniqueFd& error = child.standardError();
    if (options.standardInput.isEmpty())
        input.reset();
    qsizetype inputWritten = 0;

    Capture captures[2] = {{options.maxStandardOutputBytes, options.overflow}, {options.maxStandardErrorBytes, options.overflow}};
    const Clock::time_point deadline = Clock::now() + options.timeout;
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    auto stopGroup = [&] {
        if (!killAt && !killed) {
            child.signalGroup(SIGTERM);
            killAt = Clock::now() + options.killGrace;
        }
    };
    auto readStream = [&](UniqueFd& fd, Capture& capture) {
        bool endOfFile = false;
        const QByteArray chunk = readAvailable(fd.get(), endOfFile);
        if (capture.append(chunk) && options.overflow == Overflow::Terminate)
            stopGroup();
        if (endOfFile)
            fd.reset();
        return !chunk.isEmpty();
    };

    for (;;) {
        const bool exited = child.exitStatus().has_value();
        if (exited && (killed || (!output && !error))) {
            // Whatever the pipes still buffer is the child's last output; a process outside the group
            // may hold them open and keep writing, so read a bounded amount of what is there.
            for (auto [fd, capture] : {std::pair{&output, &captures[0]}, std::pair{&error, &captures[1]}})
                for (int reads = 0; reads < FinalReads && *fd && readStream(*fd, *capture); ++reads) {
                }
            break;
        }

        enum Slot { Input, Output, Error, Exit, Abort, SlotCount };
        pollfd fds[SlotCount] = {
            {input ? input.get() : -1, POLLOUT, 0},
            {output ? output.get() : -1, POLLIN, 0},
            {error ? error.get() : -1, POLLIN, 0},
            {exited ? -1 : child.pidfd(), POLLIN, 0},
            {killed ? -1 : abort_.get(), POLLIN, 0},
        };
        int waitMs = -1;
        if (!killed)
            waitMs = millisecondsUntil(killAt ? *killAt : deadline);
        const int ready = ::poll(fds, SlotCount, waitMs);
        if (ready < 0 && errno != EINTR) {
            // Cannot happen with valid descriptors; never leave the child running.
            child.signalGroup(SIGKILL);
            break;
        }

        if (fds[Abort].revents != 0) {
            child.signalGroup(SIGKILL);
            killed = true;
        }
        if (fds[Input].revents & (POLLOUT | POLLERR | POLLHUP)) {
            const qsizetype chunk = std::min(options.standardInput.size() - inputWritten, PipeReadChunkBytes);
            const ssize_t written = writeWithoutSigpipe(input.get(), options.standardInput.constData() + inputWritten, static_cast<size_t>(chunk));
            if (written > 0)
                inputWritten += written;
            if ((written < 0 && errno != EAGAIN) || inputWritten == options.standardInput.size())
                input.reset();
        }
        if (fds[Output].revents != 0)
            readStream(output, captures[0]);
        if (fds[Error].revents != 0)
            readStream(error, captures[1]);
        if (fds[Exit].revents != 0 && child.tryReap())
            input.reset(); // nobody left to read it

        const Clock::time_point now = Clock::now();
        const bool finished = child.exitStatus() && !output && !error;
        if (!finished && !killed && !result.timedOut && now >= deadline) {
            // Either the child still runs, or something left behind still holds its output open.
            result.timedOut = true;
            stopGroup();
        }
        if (killAt && !killed && now >= *killAt) {
            if (child.groupAlive())
                child.signalGroup(SIGKILL);
            killed = true;
        }
    }

    result.exitStatus = child.waitForExit();
    result.standardOutputTruncated = captures[0].truncated();
    result.standardErrorTruncated = captures[1].truncated();
    result.standardOutput = captures[0].take();
    result.standardError = captures[1].take();
    return result;
}

} // namespace Platform
