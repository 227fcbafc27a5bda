#pragma once

#include "Marrowick/Core/Executor.h"
#include "Marrowick/Core/LocalProcessDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Marrowick {

// Runs one child program on a new pseudo-terminal, reads everything it writes and hands it
// to the delegate in order, writes the owner's bytes to it, and reports its end.
//
// Threads: the owner calls every public operation on its own thread, the thread its executor
// runs tasks on. Each child gets an I/O thread that reads the master, writes queued input to
// it and watches the child's exit (through a pidfd, never a process-wide wait); it reaps the
// child itself, so no zombie is left even when the owner has gone. Results reach the owner
// only as executor tasks, and those tasks hold the process weakly.
//
// A LocalProcess must be owned by a std::shared_ptr (use create() or std::make_shared).
class LocalProcess : public std::enable_shared_from_this<LocalProcess> {
public:
    enum class Delivery {
        // Chunks queue up and are handed over in turns of about 4 ms of delivery work, at most
        // one turn scheduled at a time: for an owner on an event loop that must stay responsive.
        batched,
        // Each chunk is handed over as its own task and the reader waits until the owner has
        // consumed it, which throttles reading to the owner's pace.
        synchronous,
    };

    static constexpr int64_t readSize = 131072;
    static constexpr int64_t pendingChunkFlushThreshold = 32;
    static constexpr uint64_t pendingTimeSliceNs = 4'000'000;
    // A turn hands a chunk over in pieces of at most this many bytes and looks at the clock after
    // each, so a large chunk of costly output cannot stretch a turn far past its slice.
    static constexpr std::size_t pendingPieceBytes = 16 * 1024;
    // The turn of a process whose owner is in the background, and of any while another process's
    // turn waits: a pane flooding with output then holds up the keys typed elsewhere, and a pane
    // whose few bytes are a key's echo, only briefly.
    static constexpr uint64_t shortTimeSliceNs = 1'000'000;
    // Batched delivery stops reading while this much output waits for the owner, so a program
    // that writes faster than the owner consumes is held back instead of filling memory.
    static constexpr int64_t pendingByteLimit = 32 * readSize;

    // `delegate` must outlive the process, or its owner calls detachDelegate() before it goes.
    LocalProcess(LocalProcessDelegate* delegate, std::shared_ptr<Executor> executor,
                 Delivery delivery = Delivery::batched);
    static std::shared_ptr<LocalProcess> create(LocalProcessDelegate* delegate, std::shared_ptr<Executor> executor,
                                                Delivery delivery = Delivery::batched);

    // Hangs up the child's terminal (closing the master) and stops reporting; does not signal
    // or wait for the child. The I/O thread stays behind only until it has reaped the child.
    virtual ~LocalProcess();

    LocalProcess(const LocalProcess&) = delete;
    LocalProcess& operator=(const LocalProcess&) = delete;

    // Master side of the pseudo-terminal; -1 when there is none (before a start, after end of
    // output or terminate()). It and `running` change only on the owner's thread: in the
    // owner's calls and in the tasks the process posts to the executor.
    int childfd() const;
    // The child's process id; 0 before the first start. Kept after the child ends.
    pid_t shellPid() const;
    // True from a start until the child's end has been reported (still true during the
    // delegate's exit call), its output ended while it ran on, or terminate().
    bool running() const;
    // Bytes whose write to the child has completed.
    int64_t total() const;
    Delivery delivery() const { return delivery_; }
    // Whether output read from the child still waits to be handed over (batched delivery): while
    // the delegate takes a chunk, whether more comes after it.
    bool hasQueuedOutput() const;

    // Starts `executable` (no PATH search) with argv[0] = execName or the executable, then
    // `args`. Without `environment` the child gets defaultChildEnvironment() of this process's
    // environment. Does nothing while running. A start that cannot be made (a string with a
    // NUL byte, no memory, a failed fork) leaves `running` false; it is logged, not reported.
    virtual void startProcess(const std::string& executable, const std::vector<std::string>& args,
                              const std::optional<std::vector<std::string>>& environment = std::nullopt,
                              const std::optional<std::string>& execName = std::nullopt,
                              const std::optional<std::string>& currentDirectory = std::nullopt);

    // Queues the bytes for the child and returns at once; the I/O thread writes them in call
    // order. Dropped unless running. Write errors are logged.
    virtual void send(std::span<const uint8_t> data);

    // Closes the master (hanging up the child's terminal), sends SIGTERM to the child and stops
    // watching it: the delegate is not told of its end. The child is still reaped.
    virtual void terminate();

    // When set, every chunk read is also written to `directory`/log-N (N counting from 0).
    // The files hold everything the program printed, so they are created readable by the user only.
    virtual void setHostLogging(std::optional<std::string> directory);

    // The owner lets go of the process: from now on nothing reaches the delegate, neither output
    // nor the child's end, including deliveries already queued on the owner's thread and those
    // of a process kept alive a little longer by its I/O thread. Call it on the owner's thread
    // before the delegate is destroyed.
    void detachDelegate();

    // Whether the owner is out of the user's way (a pane the user is not typing into): its turns
    // are then short. Owner's thread only.
    void setInBackground(bool inBackground) { inBackground_ = inBackground; }
    bool inBackground() const { return inBackground_; }

    // Traces every read and write through logLine. Off by default; input traces contain
    // whatever the user types, passwords included.
    void setDebugIO(bool on);

protected:
    // Reader side of batched delivery: queues the chunk and schedules a turn unless one is.
    virtual void enqueueReceivedChunk(std::vector<uint8_t> chunk);
    // One delivery turn on the owner's thread.
    virtual void deliverPendingChunks();
    // The child's end, on the owner's thread, after all of its output has been delivered.
    virtual void processTerminated(std::optional<int32_t> exitCode);
    // The launch step of startProcess; false when nothing was started.
    virtual bool launchProcess(const std::string& executable, const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment,
                               const std::optional<std::string>& currentDirectory, const winsize& windowSize);
    // Monotonic clock in nanoseconds for the delivery turns.
    virtual uint64_t monotonicNanoseconds() const;

    // The chunk queue of batched delivery, guarded by pendingLock_ (never held while the
    // delegate runs).
    mutable std::mutex pendingLock_;
    std::vector<std::vector<uint8_t>> pendingChunks_;
    std::size_t pendingChunkIndex_ = 0;
    // The chunk being handed over in pieces, and how much of it has been.
    std::vector<uint8_t> deliveringChunk_;
    std::size_t deliveringOffset_ = 0;
    bool inBackground_ = false;
    bool pendingScheduled_ = false;
    int64_t pendingBytes_ = 0;

private:
    class Session;
    friend class Session;
    struct IoSettings;
    struct PendingExit {
        std::shared_ptr<Session> session;
        std::optional<int32_t> exitCode;
    };

    void postDeliveryTurn();
    void childExited(const std::shared_ptr<Session>& session, std::optional<int32_t> exitCode);
    void reportExit(const std::shared_ptr<Session>& session, std::optional<int32_t> exitCode);
    void endOfOutput(const std::shared_ptr<Session>& session, bool childExiting);
    bool shouldPauseReading(const std::shared_ptr<Session>& session);

    // Read and cleared on the owner's thread only (atomic for hosts that deliver inline).
    std::atomic<LocalProcessDelegate*> delegate_;
    const Delivery delivery_;
    const std::shared_ptr<Executor> executor_;
    // Counters and switches that the I/O threads read too; they outlive this object.
    const std::shared_ptr<IoSettings> settings_;
    int64_t sendCount_ = 0;

    // Guarded by pendingLock_.
    std::optional<PendingExit> pendingExit_;
    std::weak_ptr<Session> pausedReader_;

    // Guarded by stateLock_, for an inline executor that runs the process's tasks on its I/O
    // thread; otherwise only the owner's thread touches them.
    mutable std::mutex stateLock_;
    std::shared_ptr<Session> session_;
    int childfd_ = -1;
    pid_t shellPid_ = 0;
    bool running_ = false;
    uint64_t generation_ = 0;
};

} // namespace Marrowick
