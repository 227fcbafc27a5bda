#include "Platform/ProcessRunner.h"

#include "Platform/ChildIoLoop.h"

#include <QPromise>

#include <sys/eventfd.h>

#include <cerrno>
#include <memory>

namespace Platform {

namespace {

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
            makeRoom(chunk.size(), cap_ + std::max(cap_, ChildIoLoop::ReadChunkBytes) + ChildIoLoop::ReadChunkBytes);
            bytes_.append(chunk);
            if (bytes_.size() > cap_) {
                truncated_ = true;
                // Trim in large steps so a flood costs amortised constant time per byte.
                if (bytes_.size() > cap_ + std::max(cap_, ChildIoLoop::ReadChunkBytes))
                    bytes_.remove(0, bytes_.size() - cap_);
            }
        } else {
            const qsizetype room = cap_ - bytes_.size();
            makeRoom(std::min(room, chunk.size()), cap_);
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
    // Grows the buffer geometrically up to `limit`: QByteArray's own append reallocates to the exact
    // size, which copies a large capture over and over.
    void makeRoom(qsizetype more, qsizetype limit)
    {
        const qsizetype needed = bytes_.size() + more;
        if (more > 0 && needed > bytes_.capacity())
            bytes_.reserve(std::max(needed, std::min(limit, std::max<qsizetype>(bytes_.capacity() * 2, 4096))));
    }

    QByteArray bytes_;
    qsizetype cap_;
    ProcessRunner::Overflow policy_;
    bool truncated_ = false;
};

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

QFuture<ProcessRunner::Result> ProcessRunner::run(ProcessLaunch launch, Options options)
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // The pool's thread reads a copy of its own: the caller's may be shared with other runs.
    if (launch.environment)
        launch.environment = ChildProcess::privateCopy(*launch.environment);
    pool_.start([this, promise, launch = std::move(launch), options = std::move(options)] {
        promise->addResult(runSync(launch, options));
        promise->finish();
    });
    return future;
}

ProcessRunner::Result ProcessRunner::runSync(const ProcessLaunch& launch, const Options& options)
{
    Result result;
    if (aborting_) {
        result.launchError = SystemError{"posix_spawn", ECANCELED};
        return result;
    }
    auto spawned = ChildProcess::spawn(launch);
    if (!spawned) {
        result.launchError = spawned.error();
        return result;
    }

    ChildIoLoop loop(*spawned, abort_.get());
    Capture captures[2] = {{options.maxStandardOutputBytes, options.overflow}, {options.maxStandardErrorBytes, options.overflow}};
    qsizetype inputWritten = 0;
    if (options.standardInput.isEmpty())
        loop.closeInput();
    loop.pendingInput = [&] { return QByteArrayView(options.standardInput).sliced(inputWritten); };
    loop.onWritten = [&](qsizetype count) {
        inputWritten += count;
        if (inputWritten == options.standardInput.size())
            loop.closeInput();
    };
    loop.onRead = [&](bool standardError, const QByteArray& chunk) {
        if (captures[standardError ? 1 : 0].append(chunk) && options.overflow == Overflow::Terminate)
            loop.stopGroup(options.killGrace);
    };
    loop.onDeadline = [&] {
        result.timedOut = true;
        loop.stopGroup(options.killGrace);
    };
    // The runner is going away: its abort descriptor stays readable for every run.
    loop.onWake = [&] { loop.killGroup(); };
    loop.setDeadline(ChildIoLoop::Clock::now() + options.timeout);

    result.exitStatus = loop.run();
    result.standardOutputTruncated = captures[0].truncated();
    result.standardErrorTruncated = captures[1].truncated();
    result.standardOutput = captures[0].take();
    result.standardError = captures[1].take();
    return result;
}

} // namespace Platform
