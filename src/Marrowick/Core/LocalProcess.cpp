#include "Marrowick/Core/LocalProcess.h"

#include "Marrowick/Core/InlineExecutor.h"
#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/PseudoTerminalHelpers.h"
#include "Marrowick/Core/TerminalEnvironment.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace Marrowick {

namespace {

// After the child has ended, output still in the terminal is read before the end is
// reported; a grandchild that keeps writing must not hold the report back for ever.
constexpr int maxChunksReadAfterExit = 16;

// Called through syscall(): glibc 2.36 declares the wrappers without C linkage for C++.
int openPidfd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0U));
}

int signalPidfd(int pidfd, int sig)
{
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0U));
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

std::string byteList(std::span<const uint8_t> bytes)
{
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            text += ", ";
        }
        text += std::to_string(bytes[i]);
    }
    return text + "]";
}

// True when the process has begun to exit or is gone. The kernel marks an exiting task
// (PF_EXITING) before it closes the task's descriptors, so an end of output caused by the
// exit is told apart from a program that closed its terminal and runs on.
bool isExiting(pid_t pid)
{
    constexpr unsigned long exitingFlag = 0x4;
    // Plain reads: the file can vanish mid-read (ESRCH), which a stream would throw on.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    char text[1024];
    ssize_t length;
    do {
        length = ::read(fd, text, sizeof text - 1);
    } while (length < 0 && errno == EINTR);
    close(fd);
    if (length <= 0) {
        return true;
    }
    text[length] = '\0';
    // After the command name in parentheses: state ppid pgrp session tty_nr tpgid flags.
    const char* close = std::strrchr(text, ')');
    char state = 0;
    unsigned long flags = 0;
    if (close == nullptr || std::sscanf(close + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2) {
        return true;
    }
    return state == 'Z' || state == 'X' || (flags & exitingFlag) != 0;
}

bool holdsNul(const std::string& s)
{
    return s.find('\0') != std::string::npos;
}

} // namespace

struct LocalProcess::IoSettings {
    std::atomic<bool> debugIO = false;
    std::atomic<int64_t> total = 0;
    std::atomic<int64_t> totalRead = 0;
    std::atomic<int64_t> logFileCounter = 0;

    std::optional<std::string> loggingDir() const
    {
        std::lock_guard lock(mutex);
        return loggingDirectory;
    }
    void setLoggingDir(std::optional<std::string> directory)
    {
        std::lock_guard lock(mutex);
        loggingDirectory = std::move(directory);
    }

private:
    mutable std::mutex mutex;
    std::optional<std::string> loggingDirectory;
};

// One child and its pseudo-terminal, served by one I/O thread. The thread alone reads and (while
// it runs) closes the master; it writes what the terminal could not take at once. The owner
// reaches the thread only through the guarded fields below and the wake-up eventfd.
class LocalProcess::Session : public std::enable_shared_from_this<Session> {
public:
    Session(pid_t pid, int master, int pidfd, int wakefd, std::weak_ptr<LocalProcess> owner,
            std::shared_ptr<Executor> executor, std::shared_ptr<IoSettings> settings, Delivery delivery)
        : pid_(pid), master_(master), pidfd_(pidfd), wakefd_(wakefd), owner_(std::move(owner)),
          executor_(std::move(executor)), settings_(std::move(settings)), delivery_(delivery)
    {
    }

    ~Session()
    {
        for (int fd : {master_, pidfd_, wakefd_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool startThread()
    {
        {
            std::lock_guard lock(mutex_);
            threadAlive_ = true;
        }
        try {
            std::thread([self = shared_from_this()] { self->run(); }).detach();
            return true;
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            threadAlive_ = false;
            return false;
        }
    }

    void queueWrite(std::span<const uint8_t> bytes, int64_t number)
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) {
            return;
        }
        // With nothing waiting before it, the caller writes what the terminal takes now (a
        // keystroke: all of it): the thread's wake-up would cost a scheduling round on the way to
        // the program. The rest, and all while earlier bytes wait, goes through the thread in order.
        std::size_t written = 0;
        if (writes_.empty() && !threadWriting_ && master_ >= 0) {
            while (written < bytes.size()) {
                const ssize_t n = ::write(master_, bytes.data() + written, bytes.size() - written);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    break;
                }
                if (n < 0) {
                    // A hung-up terminal takes nothing more; the thread drops its bytes the same way.
                    if (errno != EIO) {
                        logLine("Error writing data to the child, errno=" + std::to_string(errno));
                    }
                    return;
                }
                written += static_cast<std::size_t>(n);
                settings_->total += n;
            }
            if (written == bytes.size()) {
                if (settings_->debugIO) {
                    logLine("[SEND-" + std::to_string(number) + "] completed bytes=" + std::to_string(settings_->total.load()));
                }
                return;
            }
        }
        writes_.push_back({std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(written), bytes.end()), number});
        wakeLocked();
    }

    void wake()
    {
        std::lock_guard lock(mutex_);
        wakeLocked();
    }

    // The owner lets go: output is no longer read or reported and the master is closed, which
    // hangs up the child's terminal. The thread stays only to reap the child.
    void abandon()
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) {
            return;
        }
        abandoned_ = true;
        writes_.clear();
        if (threadAlive_) {
            wakeLocked();
        } else {
            closeMasterLocked();
        }
        handedOver_.notify_all();
    }

    // Signals the child unless it has been reaped (a pidfd never reaches a recycled pid).
    void signal(int sig)
    {
        std::lock_guard lock(mutex_);
        if (pidfd_ >= 0) {
            signalPidfd(pidfd_, sig);
        } else if (!reaped_) {
            kill(pid_, sig);
        }
    }

    pid_t pid() const { return pid_; }

private:
    struct Write {
        std::vector<uint8_t> bytes;
        int64_t number;
    };

    // Marks a synchronous hand-over done when the task is destroyed, run or not.
    struct HandOverGuard {
        explicit HandOverGuard(std::shared_ptr<Session> s) : session(std::move(s)) {}
        HandOverGuard(const HandOverGuard&) = delete;
        HandOverGuard& operator=(const HandOverGuard&) = delete;
        std::shared_ptr<Session> session;
        ~HandOverGuard()
        {
            std::lock_guard lock(session->mutex_);
            session->handOverDone_ = true;
            session->handedOver_.notify_all();
        }
    };

    void wakeLocked()
    {
        if (threadAlive_ && wakefd_ >= 0) {
            const uint64_t one = 1;
            (void)::write(wakefd_, &one, sizeof one);
        }
    }

    void closeMasterLocked()
    {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

    void postLog(std::string line)
    {
        executor_->post([line = std::move(line)] { logLine(line); });
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "sender");
        bool endOfFile = false;
        bool exited = false;
        std::deque<Write> writing;
        std::size_t writeOffset = 0;
        std::vector<uint8_t> buffer(static_cast<std::size_t>(readSize));

        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (abandoned_) {
                    break;
                }
                for (auto& w : writes_) {
                    writing.push_back(std::move(w));
                }
                writes_.clear();
                // While it holds bytes, callers queue theirs behind them.
                threadWriting_ = !writing.empty();
            }
            if (endOfFile && !writing.empty()) {
                writing.clear();
                writeOffset = 0;
            }
            if (endOfFile && exited) {
                finish();
                return;
            }
            if (endOfFile && pidfd_ < 0) {
                // Without a pidfd the end of output is the cue; the child is waited for directly.
                exited = true;
                postExit(reap(true));
                continue;
            }

            const bool paused = !endOfFile && shouldPause();
            pollfd fds[3] = {};
            fds[0] = {wakefd_, POLLIN, 0};
            const bool watchMaster = !endOfFile && (!paused || !writing.empty());
            fds[1] = {watchMaster ? master_ : -1,
                      static_cast<short>((paused ? 0 : POLLIN) | (writing.empty() ? 0 : POLLOUT)), 0};
            fds[2] = {exited ? -1 : pidfd_, POLLIN, 0};
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                postLog("Polling the terminal of process " + std::to_string(pid_) + " failed: " + errnoText(errno));
                break;
            }
            if (fds[0].revents & POLLIN) {
                uint64_t count = 0;
                (void)::read(wakefd_, &count, sizeof count);
            }
            if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
                if (!writing.empty()) {
                    flushWrites(writing, writeOffset);
                }
            }
            if (!paused && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                endOfFile = readChunk(buffer);
            }
            if (fds[2].revents & POLLIN) {
                exited = true;
                for (int i = 0; i < maxChunksReadAfterExit && !endOfFile; ++i) {
                    const auto before = chunksRead_;
                    endOfFile = readChunk(buffer);
                    if (chunksRead_ == before) {
                        break;
                    }
                }
                postExit(reap(false));
            }
        }

        // Abandoned: hang up the terminal, then stay only to reap the child.
        {
            std::lock_guard lock(mutex_);
            closeMasterLocked();
            threadAlive_ = false;
        }
        if (!exited) {
            if (pidfd_ >= 0) {
                pollfd fd = {pidfd_, POLLIN, 0};
                while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
                }
            }
            reap(true);
        }
    }

    void finish()
    {
        std::lock_guard lock(mutex_);
        threadAlive_ = false;
        if (wakefd_ >= 0) {
            close(wakefd_);
            wakefd_ = -1;
        }
    }

    bool shouldPause()
    {
        if (delivery_ != Delivery::batched) {
            return false;
        }
        auto owner = owner_.lock();
        return owner && owner->shouldPauseReading(shared_from_this());
    }

    // Reads what the terminal holds, up to one chunk, and hands it over. True at end of output.
    bool readChunk(std::vector<uint8_t>& buffer)
    {
        std::size_t filled = 0;
        bool endOfFile = false;
        while (filled < buffer.size()) {
            const ssize_t n = ::read(master_, buffer.data() + filled, buffer.size() - filled);
            if (n > 0) {
                filled += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            // 0, or EIO once every holder of the terminal's other side has closed it.
            endOfFile = true;
            break;
        }
        if (filled > 0) {
            ++chunksRead_;
            handOver(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(filled)));
        }
        if (endOfFile) {
            // Whether the end is the child's exit is decided now; the owner's state changes on
            // the owner's thread, so what it reads between two of its own steps stays put.
            // The session is held weakly: a queue that is dropped undrained must not keep it,
            // and with it the executor holding that queue, alive. Only the owner's current
            // session is reported, and the owner holds that one.
            executor_->post([owner = owner_, weakSelf = weak_from_this(), exiting = isExiting(pid_)] {
                auto process = owner.lock();
                if (auto self = weakSelf.lock(); process && self) {
                    process->endOfOutput(self, exiting);
                }
            });
        }
        return endOfFile;
    }

    void handOver(std::vector<uint8_t> chunk)
    {
        if (settings_->debugIO) {
            const auto total = settings_->totalRead += static_cast<int64_t>(chunk.size());
            postLog("[READ] count=" + std::to_string(chunk.size()) + " received from host total=" +
                    std::to_string(total));
        }
        if (auto directory = settings_->loggingDir()) {
            writeHostLog(*directory, chunk);
        }
        if (delivery_ == Delivery::batched) {
            if (auto owner = owner_.lock()) {
                owner->enqueueReceivedChunk(std::move(chunk));
            }
            return;
        }
        {
            std::lock_guard lock(mutex_);
            handOverDone_ = false;
        }
        auto guard = std::make_shared<HandOverGuard>(shared_from_this());
        executor_->post([owner = owner_, data = std::move(chunk), guard = std::move(guard)] {
            if (auto process = owner.lock()) {
                if (LocalProcessDelegate* delegate = process->delegate_.load())
                    delegate->dataReceived(data);
            }
        });
        std::unique_lock lock(mutex_);
        handedOver_.wait(lock, [&] { return handOverDone_ || abandoned_; });
    }

    void writeHostLog(const std::string& directory, std::span<const uint8_t> chunk)
    {
        const auto path = directory + "/log-" + std::to_string(settings_->logFileCounter.load());
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int error = fd < 0 ? errno : 0;
        std::size_t written = 0;
        while (fd >= 0 && written < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.data() + written, chunk.size() - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (fd >= 0 && close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            postLog("Got error while logging data dump to " + path + ": " + errnoText(error));
            return;
        }
        ++settings_->logFileCounter;
    }

    void flushWrites(std::deque<Write>& writing, std::size_t& offset)
    {
        while (!writing.empty()) {
            auto& w = writing.front();
            if (offset < w.bytes.size()) {
                const ssize_t n = ::write(master_, w.bytes.data() + offset, w.bytes.size() - offset);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    return;
                }
                if (n < 0) {
                    postLog("Error writing data to the child, errno=" + std::to_string(errno));
                    writing.clear();
                    offset = 0;
                    return;
                }
                offset += static_cast<std::size_t>(n);
                settings_->total += n;
            }
            if (offset == w.bytes.size()) {
                if (settings_->debugIO) {
                    postLog("[SEND-" + std::to_string(w.number) + "] completed bytes=" +
                            std::to_string(settings_->total.load()));
                }
                writing.pop_front();
                offset = 0;
            }
        }
    }

    // Collects the child's status. `block` waits for a child that has not ended yet.
    std::optional<int32_t> reap(bool block)
    {
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid_, &status, block ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == 0) {
            // The pidfd said the child ended, so this does not wait long.
            do {
                result = waitpid(pid_, &status, 0);
            } while (result < 0 && errno == EINTR);
        }
        const int error = errno;
        {
            std::lock_guard lock(mutex_);
            reaped_ = true;
        }
        if (result == pid_) {
            return status;
        }
        postLog("Could not collect the exit status of process " + std::to_string(pid_) + ": " + errnoText(error));
        return std::nullopt;
    }

    void postExit(std::optional<int32_t> exitCode)
    {
        {
            std::lock_guard lock(mutex_);
            if (abandoned_) {
                return;
            }
        }
        executor_->post([owner = owner_, weakSelf = weak_from_this(), exitCode] {
            auto process = owner.lock();
            if (auto self = weakSelf.lock(); process && self) {
                process->childExited(self, exitCode);
            }
        });
    }

    const pid_t pid_;
    int master_;
    const int pidfd_;
    int wakefd_;
    const std::weak_ptr<LocalProcess> owner_;
    const std::shared_ptr<Executor> executor_;
    const std::shared_ptr<IoSettings> settings_;
    const Delivery delivery_;
    int64_t chunksRead_ = 0;

    std::mutex mutex_;
    std::condition_variable handedOver_;
    bool handOverDone_ = false;
    bool abandoned_ = false;
    bool threadAlive_ = false;
    bool reaped_ = false;
    std::vector<Write> writes_;
    bool threadWriting_ = false;
};

namespace {

std::shared_ptr<Executor> executorOrInline(std::shared_ptr<Executor> executor)
{
    if (!executor) {
        consistencyFailure("LocalProcess: created without an executor; delivering inline");
        return std::make_shared<InlineExecutor>();
    }
    return executor;
}

} // namespace

LocalProcess::LocalProcess(LocalProcessDelegate* delegate, std::shared_ptr<Executor> executor, Delivery delivery)
    : delegate_(delegate), delivery_(executor ? delivery : Delivery::synchronous),
      executor_(executorOrInline(std::move(executor))), settings_(std::make_shared<IoSettings>())
{
}

std::shared_ptr<LocalProcess> LocalProcess::create(LocalProcessDelegate* delegate, std::shared_ptr<Executor> executor,
                                                   Delivery delivery)
{
    return std::make_shared<LocalProcess>(delegate, std::move(executor), delivery);
}

LocalProcess::~LocalProcess()
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(stateLock_);
        session = std::move(session_);
    }
    if (session) {
        session->abandon();
    }
}

int LocalProcess::childfd() const
{
    std::lock_guard lock(stateLock_);
    return childfd_;
}

pid_t LocalProcess::shellPid() const
{
    std::lock_guard lock(stateLock_);
    return shellPid_;
}

bool LocalProcess::running() const
{
    std::lock_guard lock(stateLock_);
    return running_;
}

int64_t LocalProcess::total() const
{
    return settings_->total;
}

void LocalProcess::detachDelegate()
{
    delegate_ = nullptr;
}

void LocalProcess::setDebugIO(bool on)
{
    settings_->debugIO = on;
}

void LocalProcess::setHostLogging(std::optional<std::string> directory)
{
    settings_->setLoggingDir(std::move(directory));
}

void LocalProcess::startProcess(const std::string& executable, const std::vector<std::string>& args,
                                const std::optional<std::vector<std::string>>& environment,
                                const std::optional<std::string>& execName,
                                const std::optional<std::string>& currentDirectory)
{
    if (running()) {
        return;
    }
    if (weak_from_this().expired()) {
        consistencyFailure("LocalProcess: started while not owned by a shared_ptr");
        return;
    }
    winsize windowSize = {};
    if (LocalProcessDelegate* delegate = delegate_.load()) {
        windowSize = delegate->getWindowSize();
    }
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    argv.push_back(execName.value_or(executable));
    argv.insert(argv.end(), args.begin(), args.end());
    launchProcess(executable, argv,
                  environment ? *environment : defaultChildEnvironment(processEnvironment()),
                  currentDirectory, windowSize);
}

bool LocalProcess::launchProcess(const std::string& executable, const std::vector<std::string>& argv,
                                 const std::vector<std::string>& environment,
                                 const std::optional<std::string>& currentDirectory, const winsize& windowSize)
{
    auto anyNul = [](const std::vector<std::string>& list) {
        for (const auto& s : list) {
            if (holdsNul(s)) {
                return true;
            }
        }
        return false;
    };
    if (holdsNul(executable) || anyNul(argv) || anyNul(environment) ||
        (currentDirectory && holdsNul(*currentDirectory))) {
        logLine("Could not start a program: its path, an argument, an environment entry or the directory "
                "holds a NUL byte");
        return false;
    }
    const int wakefd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakefd < 0) {
        logLine("Could not start " + executable + ": " + errnoText(errno));
        return false;
    }
    const auto spawned =
        PseudoTerminalHelpers::spawnOnPseudoTerminal(executable, argv, environment, currentDirectory, windowSize);
    if (!spawned) {
        const int error = errno;
        close(wakefd);
        logLine("Could not start " + executable + ": " + errnoText(error));
        return false;
    }
    const int flags = fcntl(spawned->masterFd, F_GETFL);
    fcntl(spawned->masterFd, F_SETFL, (flags < 0 ? 0 : flags) | O_NONBLOCK);
    // A pidfd watches this one child, and also catches one that ended before it was opened.
    const int pidfd = openPidfd(spawned->pid);

    auto session = std::make_shared<Session>(spawned->pid, spawned->masterFd, pidfd, wakefd, weak_from_this(),
                                             executor_, settings_, delivery_);
    std::shared_ptr<Session> previous;
    {
        std::lock_guard lock(stateLock_);
        previous = std::exchange(session_, session);
        running_ = true;
        childfd_ = spawned->masterFd;
        shellPid_ = spawned->pid;
        ++generation_;
    }
    if (previous) {
        previous->abandon();
    }
    if (!session->startThread()) {
        {
            std::lock_guard lock(stateLock_);
            session_.reset();
            running_ = false;
            childfd_ = -1;
        }
        session->abandon();
        session->signal(SIGKILL);
        int status = 0;
        while (waitpid(spawned->pid, &status, 0) < 0 && errno == EINTR) {
        }
        logLine("Could not start " + executable + ": no thread to serve its terminal");
        return false;
    }
    return true;
}

void LocalProcess::send(std::span<const uint8_t> data)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(stateLock_);
        if (!running_) {
            return;
        }
        session = session_;
    }
    const int64_t number = sendCount_++;
    if (settings_->debugIO) {
        logLine("[SEND-" + std::to_string(number) + "] Queuing data to client: " + byteList(data) + " ");
    }
    if (session) {
        session->queueWrite(data, number);
    }
}

void LocalProcess::terminate()
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(stateLock_);
        session = std::exchange(session_, nullptr);
        childfd_ = -1;
        running_ = false;
    }
    if (session) {
        session->abandon();
        session->signal(SIGTERM);
    }
}

void LocalProcess::enqueueReceivedChunk(std::vector<uint8_t> chunk)
{
    {
        std::lock_guard lock(pendingLock_);
        pendingBytes_ += static_cast<int64_t>(chunk.size());
        pendingChunks_.push_back(std::move(chunk));
        if (pendingScheduled_) {
            return;
        }
        pendingScheduled_ = true;
    }
    postDeliveryTurn();
}

bool LocalProcess::hasQueuedOutput() const
{
    std::lock_guard lock(pendingLock_);
    return pendingBytes_ > 0;
}

namespace {

// Delivery turns posted to an owner's thread and not yet begun, of every process.
std::atomic<int>& turnsWaiting()
{
    static std::atomic<int> count = 0;
    return count;
}

// Counts a posted turn as waiting until the turn begins, or until a queue drops it unrun.
struct WaitingTurn {
    WaitingTurn() { ++turnsWaiting(); }
    ~WaitingTurn() { end(); }
    WaitingTurn(const WaitingTurn&) = delete;
    WaitingTurn& operator=(const WaitingTurn&) = delete;
    void end()
    {
        if (!ended_)
            --turnsWaiting();
        ended_ = true;
    }

private:
    bool ended_ = false;
};

} // namespace

void LocalProcess::postDeliveryTurn()
{
    executor_->post([weak = weak_from_this(), waiting = std::make_shared<WaitingTurn>()] {
        waiting->end();
        if (auto process = weak.lock()) {
            process->deliverPendingChunks();
        }
    });
}

void LocalProcess::deliverPendingChunks()
{
    const uint64_t start = monotonicNanoseconds();
    std::unique_lock lock(pendingLock_);
    for (;;) {
        if (deliveringOffset_ >= deliveringChunk_.size()) {
            if (pendingChunkIndex_ >= pendingChunks_.size()) {
                break;
            }
            const std::size_t i = pendingChunkIndex_;
            deliveringChunk_ = std::move(pendingChunks_[i]);
            deliveringOffset_ = 0;
            pendingChunkIndex_ = i + 1;
            if (static_cast<int64_t>(i + 1) >= pendingChunkFlushThreshold) {
                pendingChunks_.erase(pendingChunks_.begin(), pendingChunks_.begin() + static_cast<std::ptrdiff_t>(i + 1));
                pendingChunkIndex_ = 0;
            }
            if (deliveringChunk_.empty()) {
                continue;
            }
        }
        const std::size_t length = std::min(pendingPieceBytes, deliveringChunk_.size() - deliveringOffset_);
        const std::span<const uint8_t> piece(deliveringChunk_.data() + deliveringOffset_, length);
        deliveringOffset_ += length;
        pendingBytes_ -= static_cast<int64_t>(length);
        std::shared_ptr<Session> resume;
        if (pendingBytes_ <= pendingByteLimit / 2) {
            resume = std::exchange(pausedReader_, {}).lock();
        }
        lock.unlock();
        if (resume) {
            resume->wake();
        }
        if (LocalProcessDelegate* delegate = delegate_.load()) {
            delegate->dataReceived(piece);
        }
        const uint64_t spent = monotonicNanoseconds() - start;
        if (spent >= pendingTimeSliceNs
            || (spent >= shortTimeSliceNs && (inBackground_ || turnsWaiting().load(std::memory_order_relaxed) > 0))) {
            // Stay scheduled, so chunks queued meanwhile do not schedule a second turn.
            postDeliveryTurn();
            return;
        }
        lock.lock();
    }
    pendingChunks_.clear();
    pendingChunkIndex_ = 0;
    deliveringChunk_ = {};
    deliveringOffset_ = 0;
    pendingScheduled_ = false;
    auto exit = std::exchange(pendingExit_, std::nullopt);
    lock.unlock();
    if (exit) {
        reportExit(exit->session, exit->exitCode);
    }
}

bool LocalProcess::shouldPauseReading(const std::shared_ptr<Session>& session)
{
    std::lock_guard lock(pendingLock_);
    if (pendingBytes_ < pendingByteLimit) {
        return false;
    }
    pausedReader_ = session;
    return true;
}

void LocalProcess::childExited(const std::shared_ptr<Session>& session, std::optional<int32_t> exitCode)
{
    {
        std::lock_guard lock(pendingLock_);
        if (pendingChunkIndex_ < pendingChunks_.size()) {
            // Output read before the end is still queued: the turn that drains it reports the end.
            pendingExit_ = PendingExit{session, exitCode};
            return;
        }
    }
    reportExit(session, exitCode);
}

void LocalProcess::reportExit(const std::shared_ptr<Session>& session, std::optional<int32_t> exitCode)
{
    {
        std::lock_guard lock(stateLock_);
        if (session_ != session) {
            return; // terminated or replaced meanwhile: that child is no longer reported
        }
    }
    processTerminated(exitCode);
}

void LocalProcess::processTerminated(std::optional<int32_t> exitCode)
{
    uint64_t generation;
    {
        std::lock_guard lock(stateLock_);
        generation = generation_;
    }
    // Still running during the call, so a start asked for from inside it is ignored.
    if (LocalProcessDelegate* delegate = delegate_.load()) {
        delegate->processTerminated(*this, exitCode);
    }
    std::lock_guard lock(stateLock_);
    if (generation_ == generation) {
        running_ = false;
    }
}

void LocalProcess::endOfOutput(const std::shared_ptr<Session>& session, bool childExiting)
{
    std::lock_guard lock(stateLock_);
    if (session_ == session) {
        childfd_ = -1;
        // When the end of output is the child's exit, `running` stays true until the exit has
        // been reported, so the owner's exit callback still sees a running process.
        if (!childExiting) {
            running_ = false;
        }
    }
}

uint64_t LocalProcess::monotonicNanoseconds() const
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ULL + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace Marrowick
