#pragma once

#include "Platform/ChildProcess.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <functional>
#include <optional>

namespace Platform {

// The poll loop under `ProcessRunner` and `StreamingProcess`, not meant for other callers: on the
// calling thread it writes the child's input, reads its output as it comes, watches its pidfd and
// one wake descriptor, runs the stop ladder (SIGTERM to the group, SIGKILL after a grace) and
// reaps the leader. The hooks and the control calls below run on that thread only.
class ChildIoLoop {
public:
    using Clock = std::chrono::steady_clock;
    // The most one read of a pipe takes.
    static constexpr qsizetype ReadChunkBytes = 64 * 1024;

    // `wakeFd` (-1 for none) is polled until the group was killed; `onWake` deals with it.
    ChildIoLoop(ChildProcess& child, int wakeFd);

    // A chunk read from standard output, or standard error when `standardError`.
    std::function<void(bool standardError, const QByteArray& chunk)> onRead;
    // The bytes waiting for the child's input (empty: none); they must stay valid until the
    // next call of a hook.
    std::function<QByteArrayView()> pendingInput;
    // That many bytes of the pending input were written.
    std::function<void(qsizetype count)> onWritten;
    // Writing failed (EPIPE when the child no longer reads); the input is closed.
    std::function<void(int error)> onInputFailed;
    std::function<void()> onWake;
    // The deadline passed while the child or its output was still going.
    std::function<void()> onDeadline;

    void setDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    void closeInput();
    // SIGTERM to the group now and, `grace` later, SIGKILL if any member is left. Idempotent.
    void stopGroup(std::chrono::milliseconds grace);
    void killGroup();

    // Returns once the leader is reaped and both output pipes are at end of file, or, after the
    // group was killed, once the leader is reaped (pipes a process outside the group still holds
    // are abandoned after a bounded final read).
    ExitStatus run();

private:
    bool readStream(UniqueFd& fd, bool standardError);
    int pollTimeoutMs() const;

    ChildProcess& child_;
    int wakeFd_;
    std::optional<Clock::time_point> deadline_;
    bool deadlinePassed_ = false;
    std::optional<Clock::time_point> killAt_;
    bool killed_ = false;
};

} // namespace Platform
