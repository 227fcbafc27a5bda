#include "Marrowick/Core/PseudoTerminalHelpers.h"

#include <csignal>
#include <fcntl.h>
#include <new>
#include <pty.h>
#include <unistd.h>

namespace Marrowick {

std::optional<PseudoTerminalHelpers::CStringArray>
PseudoTerminalHelpers::makeCStringArray(const std::vector<std::string>& strings)
{
    try {
        CStringArray array;
        array.strings_.reserve(strings.size());
        array.pointers_.reserve(strings.size() + 1);
        for (const auto& s : strings) {
            if (s.find('\0') != std::string::npos) {
                return std::nullopt;
            }
            array.strings_.push_back(s);
        }
        for (auto& s : array.strings_) {
            array.pointers_.push_back(s.data());
        }
        array.pointers_.push_back(nullptr);
        return array;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<PseudoTerminalHelpers::Spawned>
PseudoTerminalHelpers::spawnOnPseudoTerminal(const std::string& executable, const std::vector<std::string>& args,
                                             const std::vector<std::string>& environment,
                                             const std::optional<std::string>& currentDirectory,
                                             const winsize& windowSize)
{
    auto argv = makeCStringArray(args);
    auto envp = makeCStringArray(environment);
    auto path = makeCStringArray({executable});
    std::optional<CStringArray> directory;
    if (currentDirectory) {
        directory = makeCStringArray({*currentDirectory});
    }
    if (!argv || !envp || !path || (currentDirectory && !directory)) {
        return std::nullopt;
    }

    // Everything the child touches is prepared here: after fork only async-signal-safe calls.
    const char* pathC = path->data()[0];
    const char* directoryC = directory ? directory->data()[0] : nullptr;
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    winsize size = windowSize;

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        if (directoryC != nullptr) {
            (void)chdir(directoryC);
        }
        // Ignored dispositions and blocked signals survive exec; the program must start clean.
        for (int sig = 1; sig < NSIG; ++sig) {
            if (sig != SIGKILL && sig != SIGSTOP) {
                sigaction(sig, &defaultAction, nullptr);
            }
        }
        sigprocmask(SIG_SETMASK, &emptyMask, nullptr);
        execve(pathC, argv->data(), envp->data());
        _exit(127);
    }
    // forkpty opens the master without close-on-exec; mark it before anything else runs here.
    const int flags = fcntl(master, F_GETFD);
    if (flags >= 0) {
        fcntl(master, F_SETFD, flags | FD_CLOEXEC);
    }
    return Spawned{pid, master};
}

int PseudoTerminalHelpers::setWindowSize(int fd, const winsize& windowSize)
{
    return ioctl(fd, TIOCSWINSZ, &windowSize);
}

std::pair<int, int> PseudoTerminalHelpers::availableBytes(int fd)
{
    int count = 0;
    const int result = ioctl(fd, FIONREAD, &count);
    return {result, count};
}

} // namespace Marrowick
