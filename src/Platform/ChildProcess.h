#pragma once

#include "Platform/ExitStatus.h"
#include "Platform/ProcessLaunch.h"
#include "Platform/SystemError.h"
#include "Platform/UniqueFd.h"

#include <sys/types.h>

#include <expected>
#include <optional>

namespace Platform {

// A started child process and the parent's ends of its pipes. The low-level piece under
// `ProcessRunner` (run to completion) and `StreamingProcess` (long-running, streaming stdio);
// most callers want one of those.
//
// The child is started with posix_spawn as the leader of a new session and process group, with
// default signal dispositions, an empty signal mask, the given environment and working folder,
// and every descriptor above 2 closed, so nothing of ours leaks into it. It is watched and reaped
// through a pidfd: nothing here waits on "any child", and no other child of the process is
// touched.
//
// Signals go to the whole group (`signalGroup`), so helpers the child starts in turn (npx runs
// the server as a child of its own) are stopped with it. A member that moves itself to another
// group or session is beyond reach.
//
// Destroying an unreaped child kills its group with SIGKILL and reaps the leader, so a child never
// outlives its handle as a zombie. One thread uses a handle at a time.
class ChildProcess {
public:
    // Fails with posix_spawn's errno (ENOENT for a missing program or working folder, EACCES for
    // one that cannot be run, EMFILE/EAGAIN at the descriptor or process limits, EINVAL for
    // MergeWithStdout on a stream other than standard error).
    static std::expected<ChildProcess, SystemError> spawn(const ProcessLaunch& launch);
    // A copy of `environment` that shares no data with it, for handing to another thread. Copies
    // of one environment share their values, and Qt turns a value that came from the system into
    // text the first time it is read, writing into that shared data: two threads reading copies
    // at once race over it. An environment that inherits the parent's is returned as it is.
    static QProcessEnvironment privateCopy(const QProcessEnvironment& environment);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    // The leader's process id, which is also the group's and the session's id.
    pid_t pid() const { return pid_; }
    // Readable (POLLIN) once the leader has exited; for a poll loop. Owned by the handle.
    int pidfd() const { return pidfd_.get(); }

    // The parent's ends of the pipes (close-on-exec, non-blocking); invalid for streams that are
    // not piped. The caller may read, write, close or take them.
    UniqueFd& standardInput() { return stdin_; }
    UniqueFd& standardOutput() { return stdout_; }
    UniqueFd& standardError() { return stderr_; }

    // Sends `signal` to every process of the child's group. False when none is left.
    bool signalGroup(int signal);
    // Whether any process of the group is still alive (zombies included until reaped).
    bool groupAlive() const;

    // Reaps the leader if it has exited; never blocks.
    std::optional<ExitStatus> tryReap();
    // Blocks until the leader has exited and reaps it.
    ExitStatus waitForExit();
    // The status once reaped.
    std::optional<ExitStatus> exitStatus() const { return status_; }

private:
    ChildProcess() = default;
    std::optional<ExitStatus> reap(bool block);
    void killAndReap();

    pid_t pid_ = -1;
    UniqueFd pidfd_;
    UniqueFd stdin_;
    UniqueFd stdout_;
    UniqueFd stderr_;
    std::optional<ExitStatus> status_;
};

} // namespace Platform
