#include "Marrowick/Core/PseudoTerminalHelpers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <sys/syscall.h>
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
    rlimit openFiles = {};
    const int descriptorLimit = getrlimit(RLIMIT_NOFILE, &openFiles) == 0 && openFiles.rlim_cur != RLIM_INFINITY
        ? static_cast<int>(std::min<rlim_t>(openFiles.rlim_cur, 1 << 20))
        : 1 << 16;

    // Both ends are close-on-exec from the moment they exist, so a child that another thread
    // starts meanwhile inherits neither.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        return std::nullopt;
    }
    char slaveName[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        const int error = errno;
        close(master);
        errno = error;
        return std::nullopt;
    }
    const int slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int error = errno;
        close(master);
        errno = error;
        return std::nullopt;
    }
    winsize size = windowSize;
    (void)ioctl(slave, TIOCSWINSZ, &size);

    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(slave);
        close(master);
        errno = error;
        return std::nullopt;
    }
    if (pid == 0) {
        // A session of its own with the terminal as its controlling terminal, on 0, 1 and 2.
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) {
            _exit(127);
        }
        for (int fd = 0; fd <= 2; ++fd) {
            if (dup2(slave, fd) < 0) {
                _exit(127);
            }
        }
        // Nothing else this process holds reaches the program: descriptors the host inherited
        // without close-on-exec included.
        if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
            for (int fd = 3; fd < descriptorLimit; ++fd) {
                close(fd);
            }
        }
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
    close(slave);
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
