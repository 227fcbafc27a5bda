#include "Platform/ChildProcess.h"

#include <QFile>

#include <sys/syscall.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

// Held while an environment given to us is read as text: see `ChildProcess::privateCopy`.
std::mutex& environmentReadLock()
{
    static std::mutex lock;
    return lock;
}

// A pipe whose ends sit above the standard descriptors, so that arranging the child's 0, 1 and 2
// can never overwrite one of them (the parent may run with some of 0-2 closed).
std::expected<std::pair<UniqueFd, UniqueFd>, SystemError> makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::unexpected(SystemError{"pipe2", errno});
    UniqueFd fds[2] = {UniqueFd(ends[0]), UniqueFd(ends[1])};
    for (UniqueFd& fd : fds) {
        if (fd.get() > 2)
            continue;
        const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
            return std::unexpected(SystemError{"fcntl", errno});
        fd.reset(moved);
    }
    return std::pair{std::move(fds[0]), std::move(fds[1])};
}

// glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, so the system call is made directly.
int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// posix_spawn's file actions and attributes, released however the spawn ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// NUL-terminated byte strings and the pointer array over them that exec wants.
struct CStringArray {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    char** data()
    {
        pointers.clear();
        for (QByteArray& bytes : storage)
            pointers.push_back(bytes.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

} // namespace

std::expected<ChildProcess, SystemError> ChildProcess::spawn(const ProcessLaunch& launch)
{
    using Stdio = ProcessLaunch::Stdio;
    if (launch.standardInput == Stdio::MergeWithStdout || launch.standardOutput == Stdio::MergeWithStdout)
        return std::unexpected(SystemError{"posix_spawn", EINVAL});

    SpawnSetup setup;
    ChildProcess child;
    // The child's ends, closed in the parent once the child has them.
    UniqueFd childEnds[3];
    const Stdio modes[3] = {launch.standardInput, launch.standardOutput, launch.standardError};
    UniqueFd* parentEnds[3] = {&child.stdin_, &child.stdout_, &child.stderr_};
    for (int stream = 0; stream < 3; ++stream) {
        switch (modes[stream]) {
        case Stdio::Pipe: {
            auto pipe = makePipe();
            if (!pipe)
                return std::unexpected(pipe.error());
            // The child reads its standard input from the read end and writes the others.
            auto& [readEnd, writeEnd] = *pipe;
            *parentEnds[stream] = stream == 0 ? std::move(writeEnd) : std::move(readEnd);
            childEnds[stream] = stream == 0 ? std::move(readEnd) : std::move(writeEnd);
            if (!setNonBlocking(parentEnds[stream]->get()))
                return std::unexpected(SystemError{"fcntl", errno});
            ::posix_spawn_file_actions_adddup2(&setup.actions, childEnds[stream].get(), stream);
            break;
        }
        case Stdio::Null:
            ::posix_spawn_file_actions_addopen(
                &setup.actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case Stdio::MergeWithStdout:
            ::posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
            break;
        case Stdio::Inherit:
            break;
        }
    }
    const QByteArray workingDirectory = QFile::encodeName(launch.workingDirectory);
    if (!workingDirectory.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.constData());
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    sigset_t signalSet;
    ::sigemptyset(&signalSet);
    ::posix_spawnattr_setsigmask(&setup.attributes, &signalSet);
    // Whatever the parent ignores or handles (SIGPIPE above all) is the default again in the child.
    ::sigfillset(&signalSet);
    ::sigdelset(&signalSet, SIGKILL);
    ::sigdelset(&signalSet, SIGSTOP);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &signalSet);
    ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    CStringArray argv;
    const QByteArray program = QFile::encodeName(launch.program);
    argv.storage.push_back(program);
    for (const QString& argument : launch.arguments)
        argv.storage.push_back(argument.toUtf8());
    CStringArray envp;
    if (launch.environment) {
        const std::lock_guard lock(environmentReadLock());
        for (const QString& entry : launch.environment->toStringList())
            envp.storage.push_back(entry.toUtf8());
    }

    pid_t pid = -1;
    // glibc's posix_spawn reports exec failures (missing program, bad folder) as its result.
    const int spawnError = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(),
        launch.environment ? envp.data() : environ);
    if (spawnError != 0)
        return std::unexpected(SystemError{"posix_spawn", spawnError});
    child.pid_ = pid;
    child.pidfd_.reset(openPidfd(pid));
    if (!child.pidfd_) {
        const int error = errno;
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        child.pid_ = -1;
        return std::unexpected(SystemError{"pidfd_open", error});
    }
    return child;
}

QProcessEnvironment ChildProcess::privateCopy(const QProcessEnvironment& environment)
{
    if (environment.inheritsFromParent())
        return environment;
    QProcessEnvironment copy;
    const std::lock_guard lock(environmentReadLock());
    // Values inserted as text are read back as they are, never converted again.
    for (const QString& entry : environment.toStringList()) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            copy.insert(entry, QString());
        else
            copy.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return copy;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1))
    , pidfd_(std::move(other.pidfd_))
    , stdin_(std::move(other.stdin_))
    , stdout_(std::move(other.stdout_))
    , stderr_(std::move(other.stderr_))
    , status_(std::exchange(other.status_, std::nullopt))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        killAndReap();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::move(other.pidfd_);
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    killAndReap();
}

void ChildProcess::killAndReap()
{
    if (pid_ > 0 && !status_) {
        signalGroup(SIGKILL);
        reap(true);
    }
}

bool ChildProcess::signalGroup(int signal)
{
    return pid_ > 0 && ::kill(-pid_, signal) == 0;
}

bool ChildProcess::groupAlive() const
{
    return pid_ > 0 && ::kill(-pid_, 0) == 0;
}

std::optional<ExitStatus> ChildProcess::tryReap()
{
    return reap(false);
}

ExitStatus ChildProcess::waitForExit()
{
    return *reap(true);
}

std::optional<ExitStatus> ChildProcess::reap(bool block)
{
    if (status_ || pid_ <= 0)
        return status_;
    siginfo_t info{};
    for (;;) {
        const int result = ::waitid(P_PIDFD, static_cast<id_t>(pidfd_.get()), &info, WEXITED | (block ? 0 : WNOHANG));
        if (result == 0)
            break;
        if (errno != EINTR) {
            // Someone else reaped it (SIGCHLD set to SIG_IGN, or a wait for any child elsewhere).
            status_ = ExitStatus::unknown();
            return status_;
        }
    }
    if (info.si_pid == 0)
        return std::nullopt; // still running
    status_ = info.si_code == CLD_EXITED ? ExitStatus::exited(info.si_status) : ExitStatus::signalled(info.si_status);
    return status_;
}

} // namespace Platform
