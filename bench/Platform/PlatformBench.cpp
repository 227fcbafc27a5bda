// What the platform layer costs: starting and reaping a child, a run to completion with output,
// and inotify events decoded per second.
#include "Platform/ChildProcess.h"
#include "Platform/InotifyReader.h"
#include "Platform/ProcessRunner.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Platform;

// Measures process launching with real children and inotify decoding with real writes to files in
// a temporary directory. Each benchmark prepares its launch description, runner or watch before
// the loop, so only the repeated work is timed. Results are reported against wall-clock time,
// because the CPU time of the benchmark thread leaves out what a child does while the parent
// waits.
static void SpawnAndReapTrue(benchmark::State& state)
{
    ProcessLaunch launch{"/bin/true"};
    launch.standardOutput = ProcessLaunch::Stdio::Null;
    launch.standardError = ProcessLaunch::Stdio::Null;
    for (auto _ : state) {
        auto child = ChildProcess::spawn(launch);
        if (!child)
            state.SkipWithError("spawn failed");
        else
            benchmark::DoNotOptimize(child->waitForExit());
    }
}
BENCHMARK(SpawnAndReapTrue)->UseRealTime();

static void RunToCompletionCapturingOutput(benchmark::State& state)
{
    ProcessRunner runner(1);
    // After `-c` and the script, `sh` takes the next argument as `$0`, so the byte count arrives
    // as `$1`.
    ProcessLaunch launch{"/bin/sh", {"-c", "head -c $1 /dev/zero", "sh", QString::number(state.range(0))}};
    for (auto _ : state) {
        const auto result = runner.runSync(launch);
        if (result.standardOutput.size() != state.range(0))
            state.SkipWithError("short output");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Zero bytes gives the bare cost of a run, a baseline for the 1 MiB and 16 MiB cases.
BENCHMARK(RunToCompletionCapturingOutput)->Arg(0)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();

static void InotifyEventsDecoded(benchmark::State& state)
{
    QTemporaryDir dir;
    auto reader = InotifyReader::create();
    // The mask holds only IN_MODIFY, so creating the two files below queues no events.
    if (!reader || !(*reader)->addWatch(dir.path(), IN_MODIFY)) {
        state.SkipWithError("inotify unavailable");
        return;
    }
    // Alternating between two files keeps the kernel from folding identical events together.
    const int files[2] = {::open(QFile::encodeName(dir.filePath("a")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600),
        ::open(QFile::encodeName(dir.filePath("b")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)};
    std::int64_t events = 0;
    for (auto _ : state) {
        // The writes are timed along with the decoding. Draining after each 1000 keeps the
        // kernel's queue short.
        for (int i = 0; i < 1000; ++i) {
            if (::write(files[i % 2], "x", 1) != 1)
                state.SkipWithError("write failed");
        }
        while ((*reader)->waitForEvents(std::chrono::milliseconds(0)) == InotifyReader::WaitResult::EventsReady)
            events += static_cast<std::int64_t>((*reader)->readEvents().size());
    }
    ::close(files[0]);
    ::close(files[1]);
    // Counts events actually read, not writes made.
    state.SetItemsProcessed(events);
}
BENCHMARK(InotifyEventsDecoded)->UseRealTime();

BENCHMARK_MAIN();
