#include "Platform/StreamingProcess.h"

#include "Platform/ChildProcess.h"
#include "Platform/PipeIo.h"

#include <QPromise>

#include <sys/eventfd.h>

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;
using WriteResult = std::expected<void, SystemError>;
// Reads of what a killed child's pipes still buffer (a pipe holds 64 KiB by default).
constexpr int FinalReads = 16;

} // namespace

struct StreamingProcess::State {
    State(ChildProcess spawned, Options chosen, UniqueFd wakeFd)
        : child(std::move(spawned))
        , options(chosen)
        , pid(child.pid())
        , wake(std::move(wakeFd))
    {
    }

    struct PendingWrite {
        QByteArray bytes;
        qsizetype written = 0;
        std::shared_ptr<QPromise<WriteResult>> promise;
    };

    // Touched only by the I/O thread once it runs.
    ChildProcess child;
    const Options options;
    const pid_t pid;
    UniqueFd wake;

    std::mutex mutex; // guards the fields below
    std::deque<PendingWrite> writes;
    bool closeInputRequested = false;
    bool stopRequested = false;
    // Once set, the input is closed: queued and later writes fail with it.
    std::optional<SystemError> inputError;

    std::mutex emitMutex; // held while a signal is emitted
    StreamingProcess* owner = nullptr;

    template <typename Signal>
    void deliver(Signal send)
    {
        std::lock_guard lock(emitMutex);
        if (owner != nullptr)
            send(owner);
    }

    void nudge() { ::eventfd_write(wake.get(), 1); }

    // Closes the input for good; every queued write fails with `error`. Caller holds `mutex`.
    void failWrites(const SystemError& error)
    {
        if (!inputError)
            inputError = error;
        for (PendingWrite& pending : writes) {
            pending.promise->addResult(std::unexpected(*inputError));
            pending.promise->finish();
        }
        writes.clear();
    }
};

std::expected<std::unique_ptr<StreamingProcess>, SystemError> StreamingProcess::start(
    const ProcessSpec& spec, Options options, QObject* parent)
{
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake)
        return std::unexpected(SystemError{"eventfd", errno});
    auto spawned = ChildProcess::spawn(spec);
    if (!spawned)
        return std::unexpected(spawned.error());
    qRegisterMetaType<Platform::ExitStatus>();
    std::unique_ptr<StreamingProcess> process(new StreamingProcess(parent));
    auto state = std::make_shared<State>(std::move(*spawned), options, std::move(wake));
    state->owner = process.get();
    if (!state->child.standardInput())
        state->inputError = SystemError{"write", EBADF};
    process->state_ = state;
    std::thread(runLoop, std::move(state)).detach();
    return process;
}

std::expected<std::unique_ptr<StreamingProcess>, SystemError> StreamingProcess::start(const ProcessSpec& spec)
{
    return start(spec, Options{});
}

StreamingProcess::StreamingProcess(QObject* parent)
    : QObject(parent)
{
}

StreamingProcess::~StreamingProcess()
{
    {
        std::lock_guard lock(state_->emitMutex);
        state_->owner = nullptr;
    }
    stop();
}

pid_t StreamingProcess::pid() const
{
    return state_->pid;
}

QFuture<WriteResult> StreamingProcess::write(QByteArray bytes)
{
    auto promise = std::make_shared<QPromise<WriteResult>>();
    QFuture<WriteResult> future = promise->future();
    promise->start();
    {
        std::lock_guard lock(state_->mutex);
        if (state_->inputError || state_->closeInputRequested || state_->stopRequested) {
            promise->addResult(std::unexpected(state_->inputError.value_or(SystemError{"write", EPIPE})));
            promise->finish();
            return future;
        }
        state_->writes.push_back({std::move(bytes), 0, std::move(promise)});
    }
    state_->nudge();
    return future;
}

void StreamingProcess::closeInput()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->closeInputRequested = true;
    }
    state_->nudge();
}

void StreamingProcess::stop()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopRequested = true;
    }
    state_->nudge();
}

void StreamingProcess::runLoop(std::shared_ptr<State> state)
{
    ChildProcess& child = state->child;
    UniqueFd& input = child.standardInput();
    UniqueFd& output = child.standardOutput();
    UniqueFd& error = child.standardError();
    const SystemError inputClosed{"write", EPIPE};
    std::optional<Clock::time_point> killAt;
    bool killed = false;

    auto readStream = [&](UniqueFd& fd, bool standardOutput) {
        bool endOfFile = false;
        const QByteArray chunk = readAvailable(fd.get(), endOfFile);
        if (!chunk.isEmpty()) {
            state->deliver([&](StreamingProcess* owner) {
                if (standardOutput)
                    emit owner->standardOutputRead(chunk);
                else
                    emit owner->standardErrorRead(chunk);
            });
        }
        if (endOfFile)
            fd.reset();
        return !chunk.isEmpty();
    };

    for (;;) {
        bool wantsToWrite = false;
        {
            std::lock_guard lock(state->mutex);
            if (state->stopRequested && !killAt && !killed) {
                state->failWrites(inputClosed);
                input.reset();
                child.signalGroup(SIGTERM);
                killAt = Clock::now() + state->options.stopGrace;
            }
            if (state->closeInputRequested && state->writes.empty() && input) {
                state->failWrites(inputClosed);
                input.reset();
            }
            wantsToWrite = !state->writes.empty() && input;
        }

        const bool exited = child.exitStatus().has_value();
        if (exited && (killed || (!output && !error))) {
            // A process outside the group may hold the pipes and keep writing: read a bounded amount.
            for (auto [fd, isOutput] : {std::pair{&output, true}, std::pair{&error, false}})
                for (int reads = 0; reads < FinalReads && *fd && readStream(*fd, isOutput); ++reads) {
                }
            break;
        }

        enum Slot { Input, Output, Error, Exit, Wake, SlotCount };
        pollfd fds[SlotCount] = {
            {wantsToWrite ? input.get() : -1, POLLOUT, 0},
            {output ? output.get() : -1, POLLIN, 0},
            {error ? error.get() : -1, POLLIN, 0},
            {exited ? -1 : child.pidfd(), POLLIN, 0},
            {state->wake.get(), POLLIN, 0},
        };
        int waitMs = -1;
        if (killAt && !killed) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*killAt - Clock::now()).count();
            waitMs = static_cast<int>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
        }
        if (::poll(fds, SlotCount, waitMs) < 0 && errno != EINTR) {
            child.signalGroup(SIGKILL);
            killed = true;
        }

        if (fds[Wake].revents != 0) {
            eventfd_t drained;
            ::eventfd_read(state->wake.get(), &drained);
        }
        if (fds[Input].revents != 0) {
            std::lock_guard lock(state->mutex);
            while (!state->writes.empty() && input) {
                State::PendingWrite& pending = state->writes.front();
                const qsizetype left = pending.bytes.size() - pending.written;
                const ssize_t written = left == 0 ? 0
                    : writeWithoutSigpipe(input.get(), pending.bytes.constData() + pending.written, static_cast<size_t>(left));
                if (written < 0) {
                    if (errno != EAGAIN && errno != EWOULDBLOCK) {
                        state->failWrites(SystemError{"write", errno});
                        input.reset();
                    }
                    break;
                }
                pending.written += written;
                if (pending.written < pending.bytes.size())
                    break; // the pipe is full; wait for room
                pending.promise->addResult(WriteResult{});
                pending.promise->finish();
                state->writes.pop_front();
            }
        }
        if (fds[Output].revents != 0)
            readStream(output, true);
        if (fds[Error].revents != 0)
            readStream(error, false);
        if (fds[Exit].revents != 0)
            child.tryReap();

        if (killAt && !killed && Clock::now() >= *killAt) {
            if (child.groupAlive())
                child.signalGroup(SIGKILL);
            killed = true;
        }
    }

    const ExitStatus status = child.waitForExit();
    {
        std::lock_guard lock(state->mutex);
        state->failWrites(inputClosed);
        input.reset();
    }
    state->deliver([&](StreamingProcess* owner) { emit owner->finished(status); });
}

} // namespace Platform
