// Throughput of program output through a pseudo-terminal into a LocalProcess.
//
// Each stream (~64 MiB: plain text, SGR colour, UTF-8 wide and emoji, cursor-addressed
// updates) is generated once into a temporary directory and printed by `cat` on a pty. The
// "ceiling" benchmarks hand every chunk to a delegate that discards it, so they measure the
// pty and the delivery path alone; the "headless" benchmarks feed the same bytes into a
// HeadlessTerminal of 150 x 50 cells with 10,000 lines of scrollback. A table at the end sets
// the two figures of each stream side by side.

#include "TolvaFloodBench/FloodStreams.h"
#include "Marrowick/Core/HeadlessTerminal.h"
#include "Marrowick/Core/InlineExecutor.h"
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/SerialExecutor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Marrowick;

namespace {

constexpr std::size_t streamSize = 64u << 20;

// Deterministic, so every run measures the same bytes.
struct Random {
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

using FloodStreams::detail::appendUtf8;

void appendWord(std::string& out, Random& random)
{
    const uint32_t length = 2 + random.below(9);
    for (uint32_t i = 0; i < length; ++i) {
        out += static_cast<char>('a' + random.below(26));
    }
}

// Lines of words, as a log or a compiler prints them.
void plainText(std::string& out, Random& random)
{
    std::size_t column = 0;
    while (column < 72) {
        const auto before = out.size();
        appendWord(out, random);
        out += ' ';
        column += out.size() - before;
    }
    out += '\n';
}

// Words in 256-colour and direct colours with bold and resets, as a coloured diff or ls.
void sgrColour(std::string& out, Random& random)
{
    for (int word = 0; word < 8; ++word) {
        switch (random.below(3)) {
        case 0:
            out += "\x1b[38;5;" + std::to_string(random.below(256)) + "m";
            break;
        case 1:
            out += "\x1b[1;38;2;" + std::to_string(random.below(256)) + ";" + std::to_string(random.below(256)) + ";" +
                   std::to_string(random.below(256)) + "m";
            break;
        default:
            out += "\x1b[48;5;" + std::to_string(random.below(256)) + ";4m";
            break;
        }
        appendWord(out, random);
        out += "\x1b[0m ";
    }
    out += '\n';
}

// CJK, emoji (with modifiers and joiner sequences) and combining marks.
void wideAndEmoji(std::string& out, Random& random)
{
    for (int cluster = 0; cluster < 30; ++cluster) {
        switch (random.below(5)) {
        case 0:
        case 1:
            appendUtf8(out, 0x4E00 + random.below(0x5000));
            break;
        case 2:
            appendUtf8(out, 0x1F600 + random.below(0x50));
            if (random.below(3) == 0) {
                appendUtf8(out, 0x1F3FB + random.below(5));
            }
            break;
        case 3:
            // family: man, ZWJ, woman, ZWJ, girl
            for (char32_t c : {U'\U0001F468', U'\u200D', U'\U0001F469', U'\u200D', U'\U0001F467'}) {
                appendUtf8(out, c);
            }
            break;
        default:
            out += static_cast<char>('a' + random.below(26));
            appendUtf8(out, 0x0300 + random.below(0x30));
            break;
        }
    }
    out += '\n';
}

// A full-screen program redrawing fields of a 50 x 200 screen.
void cursorUpdates(std::string& out, Random& random)
{
    if (random.below(200) == 0) {
        out += "\x1b[H\x1b[2J";
    }
    for (int field = 0; field < 6; ++field) {
        out += "\x1b[" + std::to_string(1 + random.below(50)) + ";" + std::to_string(1 + random.below(180)) + "H";
        if (random.below(2) == 0) {
            out += "\x1b[7m";
        }
        appendWord(out, random);
        out += ' ';
        out += std::to_string(random.below(100000));
        out += "\x1b[0m\x1b[K";
    }
}

struct Stream {
    const char* name;
    void (*line)(std::string&, Random&);
};

constexpr std::array<Stream, 4> streams = {{
    {"plain", plainText},
    {"sgr", sgrColour},
    {"unicode", wideAndEmoji},
    {"cursor", cursorUpdates},
}};

// The generated files, made on first use and removed at exit.
class StreamFiles {
public:
    ~StreamFiles()
    {
        std::error_code ignored;
        if (!directory_.empty()) {
            std::filesystem::remove_all(directory_, ignored);
        }
    }

    const std::string& path(std::size_t index)
    {
        if (directory_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "marrowick-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) {
                std::perror("mkdtemp");
                std::exit(1);
            }
            directory_ = pattern;
        }
        if (paths_[index].empty()) {
            paths_[index] = (directory_ / streams[index].name).string();
            std::ofstream out(paths_[index], std::ios::binary);
            Random random;
            std::string block;
            std::size_t written = 0;
            while (written < streamSize) {
                block.clear();
                while (block.size() < (1u << 16)) {
                    streams[index].line(block, random);
                }
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
                written += block.size();
            }
        }
        return paths_[index];
    }

private:
    std::filesystem::path directory_;
    std::array<std::string, streams.size()> paths_;
};

StreamFiles& streamFiles()
{
    static StreamFiles files;
    return files;
}

const std::string& streamFile(std::size_t index)
{
    return streamFiles().path(index);
}

struct DiscardingDelegate : LocalProcessDelegate {
    std::atomic<uint64_t> bytes = 0;
    std::atomic<bool> exited = false;
    std::optional<int32_t> status;

    void processTerminated(LocalProcess&, std::optional<int32_t> exitCode) override
    {
        status = exitCode;
        exited = true;
    }
    void dataReceived(std::span<const uint8_t> slice) override
    {
        benchmark::DoNotOptimize(slice.data());
        bytes += slice.size();
    }
    winsize getWindowSize() override { return {50, 200, 0, 0}; }
};

// range(0): stream; range(1): 0 = batched turns on a drained owner queue, 1 = synchronous
// hand-over run on the reader thread.
void ptyCeiling(benchmark::State& state)
{
    const auto index = static_cast<std::size_t>(state.range(0));
    const bool batched = state.range(1) == 0;
    const std::string& file = streamFile(index);
    uint64_t total = 0;
    for (auto _ : state) {
        DiscardingDelegate delegate;
        auto owner = std::make_shared<SerialExecutor>();
        std::shared_ptr<Executor> executor = owner;
        if (!batched) {
            executor = std::make_shared<InlineExecutor>();
        }
        auto process = LocalProcess::create(&delegate, executor,
                                            batched ? LocalProcess::Delivery::batched : LocalProcess::Delivery::synchronous);
        process->startProcess("/bin/cat", {file});
        if (!owner->runUntil([&] { return delegate.exited.load(); }, std::chrono::minutes(5)) ||
            delegate.status != 0) {
            state.SkipWithError("cat did not finish cleanly");
            return;
        }
        total += delegate.bytes;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(streams[index].name) + (batched ? " batched" : " synchronous"));
}

// A headless terminal that counts the bytes fed to it.
class CountingHeadless final : public HeadlessTerminal {
public:
    using HeadlessTerminal::HeadlessTerminal;
    void dataReceived(std::span<const uint8_t> slice) override
    {
        bytes += slice.size();
        HeadlessTerminal::dataReceived(slice);
    }
    uint64_t bytes = 0;
};

// Same arguments as ptyCeiling and the scrollback lines; the terminal is fed where the ceiling
// discards.
void ptyHeadless(benchmark::State& state)
{
    const auto index = static_cast<std::size_t>(state.range(0));
    const bool batched = state.range(1) == 0;
    const std::string& file = streamFile(index);
    TerminalOptions options;
    options.cols = 150;
    options.rows = 50;
    options.scrollback = state.range(2);
    uint64_t total = 0;
    for (auto _ : state) {
        auto owner = std::make_shared<SerialExecutor>();
        std::shared_ptr<Executor> executor = owner;
        if (!batched) {
            executor = std::make_shared<InlineExecutor>();
        }
        std::atomic<bool> exited = false;
        std::optional<int32_t> status;
        CountingHeadless headless(
            executor, options,
            [&](std::optional<int32_t> exitCode) {
                status = exitCode;
                exited = true;
            },
            batched ? LocalProcess::Delivery::batched : LocalProcess::Delivery::synchronous);
        headless.process()->startProcess("/bin/cat", {file});
        if (!owner->runUntil([&] { return exited.load(); }, std::chrono::minutes(5)) || status != 0) {
            state.SkipWithError("cat did not finish cleanly");
            return;
        }
        total += headless.bytes;
        benchmark::DoNotOptimize(headless.terminal().buffer().x());
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(streams[index].name) + (batched ? " batched" : " synchronous") + " "
                   + std::to_string(options.scrollback));
}

// The console report, then every figure of each stream and delivery side by side: the ceiling,
// and the terminal with each scrollback size.
class SideBySideReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const auto& run : reports) {
            const auto rate = run.counters.find("MB/s");
            if (run.error_occurred || rate == run.counters.end()) {
                continue;
            }
            // Headless labels end with the scrollback size; the ceiling's have none.
            std::string label = run.report_label;
            std::string column = "ceiling";
            if (run.benchmark_name().starts_with("ptyHeadless")) {
                const auto space = label.rfind(' ');
                column = "sb " + label.substr(space + 1);
                label.resize(space);
            }
            rows_[label][column] = rate->second.value;
            if (std::find(columns_.begin(), columns_.end(), column) == columns_.end()) {
                columns_.push_back(column);
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        char cell[64];
        out << "\nMB/s                  ";
        for (const auto& column : columns_) {
            std::snprintf(cell, sizeof cell, "%14s", column.c_str());
            out << cell;
        }
        out << "\n";
        for (const auto& [label, figures] : rows_) {
            std::snprintf(cell, sizeof cell, "%-22s", label.c_str());
            out << cell;
            for (const auto& column : columns_) {
                const auto figure = figures.find(column);
                std::snprintf(cell, sizeof cell, "%14.1f", figure == figures.end() ? 0.0 : figure->second);
                out << cell;
            }
            out << "\n";
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> rows_;
    std::vector<std::string> columns_;
};

} // namespace

BENCHMARK(ptyCeiling)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4.0);

BENCHMARK(ptyHeadless)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {500, 10'000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
