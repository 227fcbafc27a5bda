#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"

#include <QString>

#include <sys/types.h>

#include <functional>

namespace Terminal {

// A pane's shell as the command runner types into it.
class ShellCommandTarget {
public:
    virtual ~ShellCommandTarget() = default;
    // The pseudo-terminal's master side; below 0 once closed.
    virtual int masterDescriptor() const = 0;
    // The shell's process id; 0 or below without a running shell.
    virtual pid_t shellProcessID() const = 0;
    // Types the text as if the user had (the caret shows, the bytes go to the shell).
    virtual void sendText(const QString& text) = 0;
};

// Types a command line into a pane's shell, first ending what runs in its foreground: the job's
// process group gets SIGTERM, the shell is checked every 0.1 s, and after 30 checks the group gets
// SIGKILL and the command is typed 0.4 s later. The completion runs exactly once on every path.
class ShellCommandRunner {
public:
    // Looks the pane's shell up again at every step; null once the pane or its view is gone.
    using TargetLookup = std::function<ShellCommandTarget*()>;
    // killpg, replaceable so tests can watch the signals.
    using GroupSignaller = std::function<int(pid_t group, int signal)>;

    static constexpr double checkInterval = 0.1;
    static constexpr int checksBeforeKill = 30;
    static constexpr double delayAfterKill = 0.4;

    static void runCommandLine(const QString& command, TargetLookup target, Marrowick::MainLoopScheduler& scheduler,
        std::function<void()> completion, GroupSignaller signaller = {});
};

} // namespace Terminal
