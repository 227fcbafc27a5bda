#include "Terminal/ShellCommandRunner.h"

#include <memory>
#include <signal.h>
#include <unistd.h>

namespace Terminal {

namespace {

// One run: the pending step's handle lives here (the scheduler drops a task whose handle goes); the
// step holds the run, and the run ends by releasing the handle from inside its last step.
struct Run : std::enable_shared_from_this<Run> {
    QString line;
    ShellCommandRunner::TargetLookup target;
    Marrowick::MainLoopScheduler* scheduler = nullptr;
    std::function<void()> completion;
    ShellCommandRunner::GroupSignaller signaller;
    pid_t shellGroup = 0;
    std::unique_ptr<Marrowick::MainLoopScheduler::Task> pending;

    void finish()
    {
        auto done = std::move(completion);
        completion = nullptr;
        if (done)
            done();
    }

    void end()
    {
        // Last statement of the run: the handle may hold the closure that holds this run.
        auto keep = shared_from_this();
        finish();
        keep->pending.reset();
    }

    void after(double seconds, void (Run::*step)(int), int attempt)
    {
        // The step holds the run until the run ends (which drops the step's handle).
        pending = scheduler->scheduleAfter(seconds, [run = shared_from_this(), step, attempt] { ((*run).*step)(attempt); });
    }

    void waitForShell(int attempt)
    {
        ShellCommandTarget* shell = target();
        if (!shell || shell->masterDescriptor() < 0) {
            end();
            return;
        }
        const pid_t foreground = ::tcgetpgrp(shell->masterDescriptor());
        if (foreground < 1 || foreground == shellGroup) {
            shell->sendText(line);
            end();
            return;
        }
        if (attempt < ShellCommandRunner::checksBeforeKill) {
            after(ShellCommandRunner::checkInterval, &Run::waitForShell, attempt + 1);
            return;
        }
        signaller(foreground, SIGKILL);
        after(ShellCommandRunner::delayAfterKill, &Run::typeAfterKill, 0);
    }

    void typeAfterKill(int)
    {
        if (ShellCommandTarget* shell = target())
            shell->sendText(line);
        end();
    }
};

} // namespace

void ShellCommandRunner::runCommandLine(const QString& command, TargetLookup target,
    Marrowick::MainLoopScheduler& scheduler, std::function<void()> completion, GroupSignaller signaller)
{
    auto run = std::make_shared<Run>();
    run->line = command + QLatin1Char('\r');
    run->target = std::move(target);
    run->scheduler = &scheduler;
    run->completion = std::move(completion);
    run->signaller = signaller ? std::move(signaller) : GroupSignaller([](pid_t group, int sig) { return ::killpg(group, sig); });

    ShellCommandTarget* shell = run->target ? run->target() : nullptr;
    if (!shell || shell->masterDescriptor() < 0 || shell->shellProcessID() <= 0) {
        run->finish();
        return;
    }
    run->shellGroup = ::getpgid(shell->shellProcessID());
    const pid_t foreground = ::tcgetpgrp(shell->masterDescriptor());
    if (foreground < 1 || foreground == run->shellGroup) {
        shell->sendText(run->line);
        run->finish();
        return;
    }
    run->signaller(foreground, SIGTERM);
    run->waitForShell(0);
}

} // namespace Terminal
