// Search figures: a 150-column terminal holding 10,000 lines of scrollback of log-like output
// (some lines wrapping over two or three rows, some with wide characters). Find previous with a
// regular expression from the bottom to the one hit near the top, and a regular expression
// that matches nowhere. "Cold" drops the line cache first, as new output does; "warm" reuses it,
// as repeated find-next steps without output do.
#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/Terminal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

using namespace Marrowick;

namespace {

constexpr std::int64_t benchCols = 150;
constexpr std::int64_t benchRows = 50;
constexpr std::int64_t benchScrollback = 10000;

const char* const hitPattern = "ticket [A-Z]{3}-\\d{5} reopened";
const char* const missPattern = "segfault at 0x[0-9a-f]{8} ip";

std::string logLine(std::mt19937_64& rng)
{
    static const char* const levels[] = { "INFO ", "DEBUG", "WARN ", "ERROR" };
    static const char* const words[] = { "request", "ticket", "worker", "cache", "miss", "retry", "timeout", "user",
        "session", "closed", "opened", "segfault", "payload", "bytes", "queue", "flush", "commit", "index" };
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> number(0, 99999);
    std::string line;
    const int kind = percent(rng);
    if (kind < 8)
        return line; // empty line
    if (kind < 14) {
        // A short line with wide characters, never long enough to wrap.
        line = "注意: 処理が完了しました ";
        line += std::to_string(number(rng));
        return line;
    }
    line = "2024-05-" + std::to_string(10 + percent(rng) % 20) + " 12:" + std::to_string(10 + percent(rng) % 50) + ":"
        + std::to_string(10 + percent(rng) % 50) + "." + std::to_string(100 + percent(rng)) + " "
        + levels[percent(rng) % 4] + " [worker-" + std::to_string(percent(rng) % 8) + "] ";
    // Most lines fit in a row; one in six runs over two or three rows.
    const int targetLength = kind < 84 ? 60 + percent(rng) : 160 + 2 * percent(rng) + percent(rng);
    while (static_cast<int>(line.size()) < targetLength) {
        line += words[percent(rng) % 18];
        line += percent(rng) < 30 ? "=" + std::to_string(number(rng)) + " " : " ";
    }
    return line;
}

struct Scene {
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<SearchService> search;
    std::int64_t hitRow = -1;

    Scene()
    {
        TerminalOptions options;
        options.cols = benchCols;
        options.rows = benchRows;
        options.scrollback = benchScrollback;
        terminal = std::make_unique<Terminal>(nullptr, options);
        // A fixed clock: the warm runs keep their cache however long they take.
        search = std::make_unique<SearchService>(*terminal, [] { return 0.0; });

        std::mt19937_64 rng(1107);
        const auto& lines = terminal->buffer().lines();
        std::string chunk;
        while (lines.count() < lines.maxLength()) {
            chunk.clear();
            for (int i = 0; i < 200; ++i)
                chunk += logLine(rng) + "\r\n";
            terminal->feed(chunk);
        }
        terminal->feed("2024-05-01 09:00:00.000 WARN  [worker-1] ticket OPS-48213 reopened by user=4411\r\n");
        // Push the hit up until about a hundred rows of scrollback remain above it.
        while (true) {
            search->reset();
            const auto found = search->findNext("ticket OPS-48213", {});
            if (!found || found->row <= 100) {
                hitRow = found ? found->row : -1;
                break;
            }
            chunk.clear();
            for (std::int64_t i = 0; i < std::max<std::int64_t>((found->row - 100) / 2, 1); ++i)
                chunk += logLine(rng) + "\r\n";
            terminal->feed(chunk);
        }
        search->reset();
    }
};

Scene& scene()
{
    static Scene instance;
    return instance;
}

void findPrevious(benchmark::State& state, const char* pattern, bool cold)
{
    Scene& s = scene();
    if (s.hitRow < 0) {
        state.SkipWithError("the hit line was not found");
        return;
    }
    const SearchOptions options { .regex = true };
    std::int64_t row = -1;
    s.search->reset();
    for (auto _ : state) {
        if (cold)
            s.search->invalidate();
        s.search->lastSelection.reset();
        const auto result = s.search->findPrevious(pattern, options);
        row = result ? result->row : -1;
        benchmark::DoNotOptimize(row);
    }
    state.counters["hitRow"] = static_cast<double>(row);
    state.counters["lines"] = static_cast<double>(s.terminal->buffer().lines().count());
}

void BM_RegexToHitNearTopCold(benchmark::State& state) { findPrevious(state, hitPattern, true); }
void BM_RegexToHitNearTopWarm(benchmark::State& state) { findPrevious(state, hitPattern, false); }
void BM_RegexNoHitCold(benchmark::State& state) { findPrevious(state, missPattern, true); }
void BM_RegexNoHitWarm(benchmark::State& state) { findPrevious(state, missPattern, false); }

BENCHMARK(BM_RegexToHitNearTopCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexToHitNearTopWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexNoHitCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexNoHitWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
