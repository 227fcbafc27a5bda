#include "Marrowick/Core/PseudoTerminalHelpers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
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

    // Everything the child touches is prepared here: the child shares this process's memory
    // until it execs, so it only makes system calls.
    ChildSetup setup;
    setup.path = path->data()[0];
    setup.argv = argv->data();
    setup.envp = envp->data();
    setup.directory = directory ? directory->data()[0] : nullptr;
    rlimit openFiles = {};
    setup.descriptorLimit = getrlimit(RLIMIT_NOFILE, &openFiles) == 0 && openFiles.rlim_cur != RLIM_INFINITY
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
    setup.slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (setup.slave < 0) {
        const int error = errno;
        close(master);
        errno = error;
        return std::nullopt;
    }
    winsize size = windowSize;
    (void)ioctl(setup.slave, TIOCSWINSZ, &size);

    const pid_t pid = spawnChild(setup);
    if (pid < 0) {
        const int error = errno;
        close(setup.slave);
        close(master);
        errno = error;
        return std::nullopt;
    }
    close(setup.slave);
    return Spawned{pid, master};
}

namespace {

// The kernel's own sigaction layout (not libc's): all zero is the default disposition with no
// flags and an empty mask.
struct KernelSigaction {
    void* handler = nullptr;
    unsigned long flags = 0;
    void* restorer = nullptr;
    unsigned long mask = 0;
};
constexpr long kernelSigsetSize = sizeof(unsigned long);

// The child runs on this process's memory and on the calling thread's thread-local storage until
// it execs, so it only makes raw system calls: no libc wrapper that could touch errno or take a
// lock, and no sanitizer instrumentation, whose per-thread state (fake stacks, shadow of this
// stack) belongs to the parent's thread.
__attribute__((no_sanitize("address", "undefined"), noinline)) int runChild(void* argument)
{
    const auto& setup = *static_cast<const PseudoTerminalHelpers::ChildSetup*>(argument);
    // Handlers of the parent must never run here (they would run on the parent's memory): every
    // signal stays blocked until each disposition is back to its default.
    static constexpr KernelSigaction defaultAction {};
    for (long sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) {
            syscall(SYS_rt_sigaction, sig, &defaultAction, nullptr, kernelSigsetSize);
        }
    }
    // A session of its own with the terminal as its controlling terminal, on 0, 1 and 2.
    if (syscall(SYS_setsid) < 0 || syscall(SYS_ioctl, setup.slave, TIOCSCTTY, 0) < 0) {
        syscall(SYS_exit_group, 127);
    }
    for (long fd = 0; fd <= 2; ++fd) {
        if (syscall(SYS_dup2, setup.slave, fd) < 0) {
            syscall(SYS_exit_group, 127);
        }
    }
    // Nothing else this process holds reaches the program: descriptors the host inherited
    // without close-on-exec included.
    if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
        for (long fd = 3; fd < setup.descriptorLimit; ++fd) {
            syscall(SYS_close, fd);
        }
    }
    if (setup.directory != nullptr) {
        (void)syscall(SYS_chdir, setup.directory);
    }
    // Blocked signals survive exec; the program starts with none.
    static constexpr unsigned long emptyMask = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &emptyMask, nullptr, kernelSigsetSize);
    syscall(SYS_execve, setup.path, setup.argv, setup.envp);
    syscall(SYS_exit_group, 127);
    return 127;
}

} // namespace

pid_t PseudoTerminalHelpers::spawnChild(const ChildSetup& setup)
{
    // A fork would copy the page tables of a large process and make it pay a copy-on-write fault
    // for every page it touches until the child execs: with a GL driver loaded that costs tens
    // of milliseconds on the main thread. The child shares this memory instead, on a stack of its
    // own, while the calling thread waits for its exec.
    constexpr std::size_t stackSize = 256 * 1024;
    void* stack = mmap(nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        return -1;
    }
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = clone(runChild, static_cast<char*>(stack) + stackSize, CLONE_VM | CLONE_VFORK | SIGCHLD,
        const_cast<ChildSetup*>(&setup));
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    munmap(stack, stackSize);
    errno = error;
    return pid;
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
