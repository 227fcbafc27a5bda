#pragma once

#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/LocalProcessDelegate.h"
#include "Marrowick/Core/SerialExecutor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MarrowickTest {

using namespace std::chrono_literals;

// Generous: these wait for real programs on a loaded machine, never for a fixed time.
constexpr auto deadline = 60s;

// A LocalProcess whose queue of undelivered output can be inspected and whose delivery
// clock the test can own.
class InspectableProcess : public Marrowick::LocalProcess {
public:
    using LocalProcess::LocalProcess;

    struct QueueState {
        std::size_t chunks;
        std::size_t index;
        bool scheduled;
        int64_t bytes;
    };
    QueueState queueState() const
    {
        std::lock_guard lock(pendingLock_);
        return {pendingChunks_.size(), pendingChunkIndex_, pendingScheduled_, pendingBytes_};
    }

    // When set, delivery turns read this instead of the real clock.
    std::optional<uint64_t> fakeNow;
    // The most output ever waiting for the owner.
    std::atomic<int64_t> mostPending = 0;

    // Public so a test can play the reader.
    void enqueueReceivedChunk(std::vector<uint8_t> chunk) override
    {
        LocalProcess::enqueueReceivedChunk(std::move(chunk));
        std::lock_guard lock(pendingLock_);
        mostPending = std::max(mostPending.load(), pendingBytes_);
    }

protected:
    uint64_t monotonicNanoseconds() const override
    {
        return fakeNow ? *fakeNow : LocalProcess::monotonicNanoseconds();
    }
};

// Records what a LocalProcess reports. Calls arrive on the thread that drains the executor.
struct RecordingDelegate : Marrowick::LocalProcessDelegate {
    std::string output;
    std::vector<std::vector<uint8_t>> chunks;
    bool keepChunks = false;
    std::vector<std::optional<int32_t>> exits;
    std::vector<bool> runningDuringExit;
    std::vector<std::size_t> bytesAtExit;
    winsize windowSize = {24, 80, 0, 0};
    std::function<void(std::span<const uint8_t>)> onData;
    std::function<void(Marrowick::LocalProcess&)> onExit;

    void processTerminated(Marrowick::LocalProcess& source, std::optional<int32_t> exitCode) override
    {
        exits.push_back(exitCode);
        runningDuringExit.push_back(source.running());
        bytesAtExit.push_back(totalBytes);
        if (onExit) {
            onExit(source);
        }
    }

    void dataReceived(std::span<const uint8_t> slice) override
    {
        totalBytes += slice.size();
        if (onData) {
            onData(slice);
        } else {
            output.append(slice.begin(), slice.end());
        }
        if (keepChunks) {
            chunks.emplace_back(slice.begin(), slice.end());
        }
    }

    winsize getWindowSize() override { return windowSize; }

    std::size_t totalBytes = 0;
};

// A process on a serial executor that the test thread drains while it waits.
struct PtyHarness {
    explicit PtyHarness(Marrowick::LocalProcess::Delivery delivery = Marrowick::LocalProcess::Delivery::batched)
        : process(std::make_shared<InspectableProcess>(&delegate, executor, delivery))
    {
    }

    // Tasks the process posted hold it, and it holds the executor: run them all so the queue lets
    // go of the process and nothing is left in a cycle.
    ~PtyHarness()
    {
        while (executor->runPending() > 0) { }
        process.reset();
        while (executor->runPending() > 0) { }
    }
    PtyHarness(const PtyHarness&) = delete;
    PtyHarness& operator=(const PtyHarness&) = delete;

    bool waitFor(const std::function<bool()>& done) { return executor->runUntil(done, deadline); }
    bool waitForExit(std::size_t count = 1)
    {
        return waitFor([&] { return delegate.exits.size() >= count; });
    }
    bool waitForOutput(const std::string& text)
    {
        return waitFor([&] { return delegate.output.find(text) != std::string::npos; });
    }
    void sh(const std::string& script, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-c", script, "sh"};
        args.insert(args.end(), extra.begin(), extra.end());
        process->startProcess("/bin/sh", args);
    }

    std::shared_ptr<Marrowick::SerialExecutor> executor = std::make_shared<Marrowick::SerialExecutor>();
    RecordingDelegate delegate;
    std::shared_ptr<InspectableProcess> process;
};

// This process's open descriptors and what each refers to, leaving out the directory
// handle used to list them.
std::map<int, std::string> openDescriptors();

bool processGone(pid_t pid);

// A fresh directory removed again at the end of the scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

} // namespace MarrowickTest
