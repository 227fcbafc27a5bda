/*
 * Runs a child on a detached I/O thread that shares a `State` with the owning object. Callers
 * queue writes or set request flags under `mutex`, then nudge an eventfd; the loop's callbacks act
 * on them on the I/O thread. Output travels the other way as queued calls to the owner's thread,
 * posted under `ownerMutex`. The state outlives the object, since the thread holds its own
 * reference until the child is reaped and `finished` has been posted.
 */
#include "Platform/StreamingProcess.h"

#include "Platform/ChildIoLoop.h"

#include <QPromise>

#include <sys/eventfd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Platform {

namespace {

using WriteResult = std::expected<void, SystemError>;

} // namespace

// Everything the owner and the I/O thread share, kept alive by whichever lets go last. Two mutexes
// split it: one for the input queue and requests, one for the owner pointer.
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
    // Copied out of `child` and const, so it can be read without a lock while the I/O thread uses
    // `child`.
    const pid_t pid;
    UniqueFd wake;

    std::mutex mutex; // guards the fields below
    // Appending to a deque moves no existing entry, so the front's bytes stay valid for the I/O
    // thread while other threads queue more.
    std::deque<PendingWrite> writes;
    bool closeInputRequested = false;
    bool stopRequested = false;
    // Once set, the input is closed: queued and later writes fail with it.
    std::optional<SystemError> inputError;

    std::mutex ownerMutex; // guards `owner` while a delivery is posted to it
    StreamingProcess* owner = nullptr;

    // Posts a signal emission to the owner's thread. Deliveries to an owner that is destroyed
    // before they run are dropped with its other pending events.
    template <typename Signal>
    void deliver(Signal send)
    {
        // Held across the post: otherwise the owner could be destroyed between the null check and
        // `invokeMethod`.
        std::lock_guard lock(ownerMutex);
        if (owner != nullptr)
            QMetaObject::invokeMethod(owner, [target = owner, send = std::move(send)] { send(target); }, Qt::QueuedConnection);
    }

    // Nudges add up in the eventfd's counter and may arrive as one wake, so a request has to be
    // stored in the fields before this is called.
    void nudge() { ::eventfd_write(wake.get(), 1); }

    // Closes the input for good; every queued write fails with `error`. Caller holds `mutex`.
    void failWrites(const SystemError& error)
    {
        // The first error stays: after a failed write, a later `stop` does not replace its errno
        // with EPIPE.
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
    const ProcessLaunch& launch, Options options, QObject* parent)
{
    // Created before the child, so a failure here leaves no process behind to stop.
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake)
        return std::unexpected(SystemError{"eventfd", errno});
    auto spawned = ChildProcess::spawn(launch);
    if (!spawned)
        return std::unexpected(spawned.error());
    qRegisterMetaType<Platform::ExitStatus>();
    std::unique_ptr<StreamingProcess> process(new StreamingProcess(parent));
    auto state = std::make_shared<State>(std::move(*spawned), options, std::move(wake));
    state->owner = process.get();
    // Without an input pipe each `write` fails at once with EBADF. No lock is needed yet, as the
    // I/O thread has not started.
    if (!state->child.standardInput())
        state->inputError = SystemError{"write", EBADF};
    process->state_ = state;
    // Detached so that destroying the object never has to join it. `state_` is assigned first
    // because this line moves `state` away.
    std::thread(runLoop, std::move(state)).detach();
    return process;
}

std::expected<std::unique_ptr<StreamingProcess>, SystemError> StreamingProcess::start(const ProcessLaunch& launch)
{
    return start(launch, Options{});
}

StreamingProcess::StreamingProcess(QObject* parent)
    : QObject(parent)
{
}

StreamingProcess::~StreamingProcess()
{
    {
        // Waits out a delivery being posted; from here on the I/O thread finds no owner and drops
        // its signals. The stop that follows still needs `state_`, which goes only after this
        // body.
        std::lock_guard lock(state_->ownerMutex);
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
        // Between a `closeInput` or `stop` and the I/O thread acting on it, `inputError` is still
        // empty, hence the EPIPE fallback.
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
        // Refuses new writes at once, but those already queued still go out; `stop` fails them
        // instead.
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
    const SystemError inputClosed{"write", EPIPE};
    ChildIoLoop loop(state->child, state->wake.get());

    loop.onRead = [&](bool standardError, const QByteArray& chunk) {
        state->deliver([standardError, chunk](StreamingProcess* owner) {
            if (standardError)
                emit owner->standardErrorRead(chunk);
            else
                emit owner->standardOutputRead(chunk);
        });
    };
    // Only this thread removes writes, so the front's bytes stay put after the lock is released.
    loop.pendingInput = [&] {
        std::lock_guard lock(state->mutex);
        if (state->writes.empty())
            return QByteArrayView();
        const State::PendingWrite& front = state->writes.front();
        return QByteArrayView(front.bytes).sliced(front.written);
    };
    loop.onWritten = [&](qsizetype count) {
        std::lock_guard lock(state->mutex);
        State::PendingWrite& front = state->writes.front();
        front.written += count;
        // A pipe may take only part: with 4 of 10 bytes written the entry stays at the front, and
        // `pendingInput` next offers the remaining 6.
        if (front.written < front.bytes.size())
            return;
        front.promise->addResult(WriteResult{});
        front.promise->finish();
        state->writes.pop_front();
        // The close was asked for while writes were queued, so the wake handler left it to the
        // last of them.
        if (state->closeInputRequested && state->writes.empty()) {
            state->failWrites(inputClosed);
            loop.closeInput();
        }
    };
    loop.onInputFailed = [&](int error) {
        std::lock_guard lock(state->mutex);
        state->failWrites(SystemError{"write", error});
    };
    loop.onWake = [&] {
        // Emptied before the flags are read: a request made after the read raises a new wake,
        // while draining last could swallow it. Left undrained, the descriptor would stay
        // readable.
        eventfd_t drained;
        ::eventfd_read(state->wake.get(), &drained);
        std::lock_guard lock(state->mutex);
        // Checked first, so a stop does not wait for queued writes even when `closeInput` came
        // before it.
        if (state->stopRequested) {
            state->failWrites(inputClosed);
            loop.closeInput();
            loop.stopGroup(state->options.stopGrace);
        } else if (state->closeInputRequested && state->writes.empty()) {
            state->failWrites(inputClosed);
            loop.closeInput();
        }
    };

    const ExitStatus status = loop.run();
    {
        // Writes still queued when the loop ends would otherwise leave their futures unfinished;
        // later ones are refused through `inputError`.
        std::lock_guard lock(state->mutex);
        state->failWrites(inputClosed);
    }
    state->child.standardInput().reset();
    // Posted after the loop's last read, and Qt runs calls posted to one object at equal priority
    // in order, so it arrives behind the output.
    state->deliver([status](StreamingProcess* owner) { emit owner->finished(status); });
}

} // namespace Platform
