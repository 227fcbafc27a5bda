#pragma once

#include "Platform/ExitStatus.h"
#include "Platform/ProcessLaunch.h"
#include "Platform/SystemError.h"
#include "Platform/UniqueFd.h"

#include <QByteArray>
#include <QFuture>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <optional>

namespace Platform {

// Runs child processes to completion on worker threads: each run spawns a `ChildProcess`, writes
// the given standard input, drains standard output and standard error together with poll() into
// byte-capped buffers, enforces a timeout, and reaps the child through its pidfd.
//
// A runner has a bounded pool (8 runs at once by default): further requests wait in its queue
// holding no descriptor, so hundreds of requests cannot exhaust the process's descriptors.
// `shared()` is the application's runner; tests and special callers may make their own.
//
// Timeout: the run ends when the leader has exited and both output pipes are at end of file (a
// helper left holding a pipe keeps the run going). When `timeout` passes first, the whole group
// gets SIGTERM and, `killGrace` later, SIGKILL if any member is still alive; the result is
// flagged `timedOut`. The same ladder runs when a stream passes its cap under
// `Overflow::Terminate`. After SIGKILL the run waits only for the leader; pipes still held open
// by a process outside the group are abandoned.
//
// Destroying a runner kills the groups of its running children with SIGKILL and finishes its
// queued runs at once with launch error ECANCELED, so leaving the application never waits out a
// child's timeout.
class ProcessRunner {
public:
    // What happens to a stream's bytes past its cap.
    enum class Overflow {
        // Keep the first bytes up to the cap, drop the rest, let the child run on.
        KeepFirst,
        // Keep the last bytes up to the cap (the newest output), let the child run on.
        KeepLast,
        // Keep the first bytes and stop the child's group (SIGTERM, then SIGKILL after the grace).
        Terminate,
    };

    struct Options {
        std::chrono::milliseconds timeout{std::chrono::seconds(30)};
        std::chrono::milliseconds killGrace{std::chrono::seconds(2)};
        qsizetype maxStandardOutputBytes = 20 * 1024 * 1024;
        qsizetype maxStandardErrorBytes = 1024 * 1024;
        Overflow overflow = Overflow::KeepFirst;
        // Written to a piped standard input, which is then closed. A child that exits or closes
        // its input before taking it all does not fail the run.
        QByteArray standardInput;
    };

    struct Result {
        // Set when the child could not be started (posix_spawn's errno, or ECANCELED when the
        // runner was destroyed first); then nothing else is meaningful.
        std::optional<SystemError> launchError;
        ExitStatus exitStatus;
        QByteArray standardOutput;
        QByteArray standardError;
        // More bytes came than the cap kept (exactly the cap is not a truncation).
        bool standardOutputTruncated = false;
        bool standardErrorTruncated = false;
        bool timedOut = false;

        bool launched() const { return !launchError; }
    };

    explicit ProcessRunner(int maxConcurrentRuns = 8);
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // The application's runner; lives until static destruction.
    static ProcessRunner& shared();

    // Queues a run on the pool; the future finishes with its result (never cancelled).
    QFuture<Result> run(ProcessLaunch launch, Options options);
    QFuture<Result> run(ProcessLaunch launch) { return run(std::move(launch), Options{}); }
    // Runs on the calling thread, for callers already on a worker. Outside the pool's bound.
    Result runSync(const ProcessLaunch& launch, const Options& options);
    Result runSync(const ProcessLaunch& launch) { return runSync(launch, Options{}); }

private:
    // Written once when the runner goes away; every run polls it.
    UniqueFd abort_;
    std::atomic<bool> aborting_{false};
    QThreadPool pool_;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::ProcessRunner::Result)
