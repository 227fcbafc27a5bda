// Terminal figures: throughput of `Terminal::feed` over generated streams at 150×50 with a
// 10,000-line scrollback, the cost of a synchronized-output frame against the scrollback size,
// and the heap a full scrollback holds.
//
// Every stream is a few MiB, fed in 64 KiB slices as a pty reader would deliver it, into a
// terminal whose scrollback was filled first (unless the benchmark says it is empty).
#include "Marrowick/Core/Terminal.h"

#include "Marrowick/Core/CellBlockAllocator.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

constexpr std::int64_t benchCols = 150;
constexpr std::int64_t benchRows = 50;
constexpr std::int64_t benchScrollback = 10000;
constexpr std::size_t streamSize = 4 << 20;
constexpr std::size_t sliceSize = 64 << 10;

class NullDelegate final : public TerminalDelegate {
public:
    void send(Terminal&, std::span<const std::uint8_t>) override { }
    void hostCurrentDirectoryUpdate(Terminal&) override { }
    void createImageFromBitmap(Terminal&, std::vector<std::uint8_t>&, std::int64_t, std::int64_t) override { }
};

TerminalOptions options(std::int64_t cols, std::int64_t rows, std::int64_t scrollback)
{
    TerminalOptions result;
    result.cols = cols;
    result.rows = rows;
    result.scrollback = scrollback;
    return result;
}

// ---- Stream generators (deterministic) -------------------------------------------------------

const char* const words[] = {"the", "build", "passed", "src/Marrowick/Core/Buffer.cpp", "error:", "warning",
    "0x7ffd3a2c", "request", "GET", "/api/v1/items?id=42", "200", "OK", "latency=12ms", "user", "commit",
    "a3f9c21", "merge", "branch", "main", "feature/perf", "[INFO]", "[DEBUG]", "connection", "closed",
    "retrying", "in", "5s", "total", "1234567", "bytes", "—", "done."};

std::string plainAsciiStream(std::size_t size)
{
    std::mt19937 random(1);
    std::string text;
    text.reserve(size + 256);
    while (text.size() < size) {
        // Mostly lines that fit, now and then one that wraps.
        const std::size_t length = random() % 10 == 0 ? 160 + random() % 140 : 20 + random() % 110;
        std::string line;
        while (line.size() < length) {
            const std::string word = words[random() % std::size(words)];
            if (word == "—")
                continue;
            line += word;
            line += ' ';
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string sgr(std::mt19937& random)
{
    switch (random() % 5) {
    case 0:
        return "\x1b[0m";
    case 1:
        return "\x1b[" + std::to_string(30 + random() % 8) + "m";
    case 2:
        return "\x1b[1;" + std::to_string(90 + random() % 8) + "m";
    case 3:
        return "\x1b[38;5;" + std::to_string(random() % 256) + "m";
    default:
        return "\x1b[38;2;" + std::to_string(random() % 256) + ";" + std::to_string(random() % 256) + ";"
            + std::to_string(random() % 256) + ";48;5;" + std::to_string(232 + random() % 24) + "m";
    }
}

// Syntax-highlighted or coloured log output: a colour change every word or two.
std::string sgrColourStream(std::size_t size)
{
    std::mt19937 random(2);
    std::string text;
    text.reserve(size + 256);
    while (text.size() < size) {
        const std::size_t words = 4 + random() % 14;
        for (std::size_t w = 0; w < words; ++w) {
            if (random() % 3 != 0)
                text += sgr(random);
            const std::string word = ::words[random() % std::size(::words)];
            text += word == "—" ? "--" : word;
            text += ' ';
        }
        text += "\x1b[0m\r\n";
    }
    return text;
}

// Text in several scripts: CJK (wide), accented Latin, combining marks, emoji (wide, astral),
// emoji with skin tones, a ZWJ family, flags and variation selectors.
std::string utf8MixedStream(std::size_t size)
{
    const char* const pieces[] = {
        "日本語のテキスト", "中文字符", "한국어", "Grüße", "café", "naïve", "e\xcc\x81", "a\xcc\x8a",
        "\xf0\x9f\x98\x80", "\xf0\x9f\x9a\x80", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd",
        "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa",
        "\xe2\x9d\xa4\xef\xb8\x8f", "→", "✓", "ok", "status", "Ελληνικά", "русский", "═══", "│", "▶",
    };
    std::mt19937 random(3);
    std::string text;
    text.reserve(size + 256);
    while (text.size() < size) {
        std::size_t columns = 0;
        const std::size_t target = 20 + random() % 100;
        while (columns < target) {
            const std::string piece = pieces[random() % std::size(pieces)];
            text += piece;
            text += ' ';
            columns += piece.size() / 2 + 1;
        }
        text += "\r\n";
    }
    return text;
}

std::string cup(std::int64_t row, std::int64_t col)
{
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string filler(std::mt19937& random, std::size_t length)
{
    std::string line;
    while (line.size() < length) {
        const std::string word = words[random() % std::size(words)];
        line += word == "—" ? "--" : word;
        line += ' ';
    }
    line.resize(length);
    return line;
}

// A full-screen program redrawing: every row addressed and rewritten, some with colour, then a
// few scattered updates (a clock, a counter, a progress mark).
std::string cursorAddressedStream(std::size_t size)
{
    std::mt19937 random(4);
    std::string text;
    text.reserve(size + 4096);
    while (text.size() < size) {
        for (std::int64_t row = 1; row <= benchRows; ++row) {
            text += cup(row, 1);
            if (row % 3 == 0)
                text += sgr(random);
            text += filler(random, static_cast<std::size_t>(benchCols));
        }
        for (int k = 0; k < 40; ++k) {
            text += cup(1 + random() % benchRows, 1 + random() % (benchCols - 12));
            text += filler(random, 4 + random() % 8);
        }
        text += "\x1b[0m";
    }
    return text;
}

// Output scrolling inside a region above a pinned status line on row 50, redrawn every so
// often. With `header`, row 1 is pinned too (rows 2-49 scroll and nothing reaches the
// scrollback); without, rows 1-49 scroll.
std::string scrollingRegionStream(std::size_t size, bool header)
{
    std::mt19937 random(header ? 9 : 5);
    std::string text = header ? cup(1, 1) + "\x1b[1m header \x1b[0m\x1b[2;49r" : std::string("\x1b[1;49r");
    text += cup(49, 1);
    text.reserve(size + 4096);
    int line = 0;
    while (text.size() < size) {
        text += filler(random, 20 + random() % 120);
        text += "\r\n";
        if (++line % 16 == 0) {
            text += cup(50, 1) + "\x1b[7m status: " + std::to_string(line) + " lines \x1b[0m" + cup(49, 1);
        }
    }
    text += "\x1b[r";
    return text;
}

std::string regionScrollStream(std::size_t size) { return scrollingRegionStream(size, false); }
std::string regionBelowHeaderStream(std::size_t size) { return scrollingRegionStream(size, true); }

// Frames of an agent's command-line program: begin synchronized output, redraw the bottom 10
// rows with colour, end it.
std::string synchronizedFramesStream(std::size_t size)
{
    std::mt19937 random(6);
    std::string text;
    text.reserve(size + 4096);
    while (text.size() < size) {
        text += "\x1b[?2026h";
        for (std::int64_t row = benchRows - 9; row <= benchRows; ++row) {
            text += cup(row, 1);
            text += sgr(random);
            text += filler(random, 60);
            text += sgr(random);
            text += filler(random, static_cast<std::size_t>(benchCols) - 61);
        }
        text += "\x1b[0m\x1b[?2026l";
    }
    return text;
}

// ---- Harness -----------------------------------------------------------------------------------

void feedInSlices(Terminal& terminal, const std::string& stream)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t offset = 0; offset < stream.size(); offset += sliceSize)
        terminal.feed(std::span<const std::uint8_t>(bytes + offset, std::min(sliceSize, stream.size() - offset)));
}

void fillScrollback(Terminal& terminal, std::int64_t lines)
{
    std::mt19937 random(7);
    std::string text;
    for (std::int64_t i = 0; i < lines + benchRows; ++i) {
        text += filler(random, 40 + random() % 100);
        text += "\r\n";
    }
    feedInSlices(terminal, text);
}

std::unique_ptr<Terminal> makeTerminal(NullDelegate& delegate, bool fullScrollback, std::int64_t scrollback = benchScrollback)
{
    auto terminal = std::make_unique<Terminal>(&delegate, options(benchCols, benchRows, scrollback));
    if (fullScrollback)
        fillScrollback(*terminal, scrollback);
    return terminal;
}

void runStream(benchmark::State& state, const std::string& stream, bool fullScrollback = true,
    std::int64_t scrollback = benchScrollback)
{
    NullDelegate delegate;
    const auto terminal = makeTerminal(delegate, fullScrollback, scrollback);
    for (auto _ : state)
        feedInSlices(*terminal, stream);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["lines"] = static_cast<double>(terminal->buffer().lines().count());
}

void BM_FeedPlainAscii(benchmark::State& state)
{
    static const std::string stream = plainAsciiStream(streamSize);
    runStream(state, stream, true, state.range(0));
}
// Argument: scrollback lines. A full ring recycles a line for each new one, so its size should
// not change what a line costs.
BENCHMARK(BM_FeedPlainAscii)->Arg(500)->Arg(benchScrollback)->Unit(benchmark::kMillisecond);

void BM_FeedSgrColour(benchmark::State& state)
{
    static const std::string stream = sgrColourStream(streamSize);
    runStream(state, stream);
}
BENCHMARK(BM_FeedSgrColour)->Unit(benchmark::kMillisecond);

void BM_FeedUtf8Mixed(benchmark::State& state)
{
    static const std::string stream = utf8MixedStream(streamSize);
    runStream(state, stream, true, state.range(0));
}
BENCHMARK(BM_FeedUtf8Mixed)->Arg(500)->Arg(benchScrollback)->Unit(benchmark::kMillisecond);

void BM_FeedCursorAddressed(benchmark::State& state)
{
    static const std::string stream = cursorAddressedStream(streamSize);
    runStream(state, stream);
}
BENCHMARK(BM_FeedCursorAddressed)->Unit(benchmark::kMillisecond);

void BM_FeedRegionScroll(benchmark::State& state)
{
    static const std::string stream = regionScrollStream(streamSize);
    runStream(state, stream);
}
BENCHMARK(BM_FeedRegionScroll)->Unit(benchmark::kMillisecond);

void BM_FeedRegionBelowHeader(benchmark::State& state)
{
    static const std::string stream = regionBelowHeaderStream(streamSize);
    runStream(state, stream);
}
BENCHMARK(BM_FeedRegionBelowHeader)->Unit(benchmark::kMillisecond);

// Argument 1: the scrollback is full (10,000 lines); 0: it is empty (the frames never scroll, so
// it stays empty). The two should be close.
void BM_FeedSynchronizedFrames(benchmark::State& state)
{
    static const std::string stream = synchronizedFramesStream(streamSize);
    runStream(state, stream, state.range(0) != 0);
}
BENCHMARK(BM_FeedSynchronizedFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Output into a new terminal until its scrollback of the given length is full, as in a new pane:
// the ring grows a line at a time, so new cell memory comes into use as it prints. Each
// iteration starts from an empty terminal; the time counts its destruction too.
void BM_FeedFillingScrollback(benchmark::State& state)
{
    static const std::string plain = plainAsciiStream(streamSize);
    static const std::string mixed = utf8MixedStream(streamSize);
    const std::string& stream = state.range(1) != 0 ? mixed : plain;
    const std::int64_t scrollback = state.range(0);
    for (auto _ : state) {
        NullDelegate delegate;
        Terminal terminal(&delegate, options(benchCols, benchRows, scrollback));
        feedInSlices(terminal, stream);
        state.counters["lines"] = static_cast<double>(terminal.buffer().lines().count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
// Second argument: 0 plain text, 1 the mixed Unicode stream (wide characters, marks, emoji).
BENCHMARK(BM_FeedFillingScrollback)
    ->Args({ 500, 0 })
    ->Args({ benchScrollback, 0 })
    ->Args({ 500, 1 })
    ->Args({ benchScrollback, 1 })
    ->Unit(benchmark::kMillisecond);

// One frame at a time over a scrollback of the given length, in microseconds per frame.
void BM_SynchronizedFrame(benchmark::State& state)
{
    NullDelegate delegate;
    Terminal terminal(&delegate, options(benchCols, benchRows, state.range(0)));
    fillScrollback(terminal, state.range(0));
    std::mt19937 random(8);
    std::string frame = "\x1b[?2026h";
    for (std::int64_t row = benchRows - 9; row <= benchRows; ++row)
        frame += cup(row, 1) + sgr(random) + filler(random, static_cast<std::size_t>(benchCols));
    frame += "\x1b[0m\x1b[?2026l";
    for (auto _ : state)
        terminal.feed(frame);
}
BENCHMARK(BM_SynchronizedFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Heap held by a 150-column terminal whose 10,000-line scrollback is full of text.
void BM_FullScrollbackMemory(benchmark::State& state)
{
    for (auto _ : state) {
        NullDelegate delegate;
        malloc_trim(0);
        // Lines keep their cells in chunks of their own, outside the heap.
        const auto before = mallinfo2().uordblks + CellBlockAllocator::usage().blockBytes;
        auto terminal = makeTerminal(delegate, true);
        const auto after = mallinfo2().uordblks + CellBlockAllocator::usage().blockBytes;
        state.counters["MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
        state.counters["lines"] = static_cast<double>(terminal->buffer().lines().count());
    }
}
BENCHMARK(BM_FullScrollbackMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// What one line of scrollback costs, by what the line holds: the figure Settings › Terminal states.
// Lines of 143 characters in a 150-column terminal (a full line of a wide pane) until the
// scrollback of the given length is full. Kinds: 0 plain text in one colour, 1 a colour change
// every word or two (compiler or log output), 2 a colour of its own for every character, 3 wide
// (CJK) text filling the row. "KB/line" counts the heap and the cell blocks the lines hold;
// "RSS MB" is how far the process grew.
std::string scrollbackLine(std::mt19937& random, int kind)
{
    constexpr std::size_t characters = 143;
    std::string line;
    switch (kind) {
    case 0:
        line = filler(random, characters);
        break;
    case 1: {
        std::size_t shown = 0;
        while (shown < characters) {
            if (random() % 3 != 0)
                line += sgr(random);
            std::string word = filler(random, std::min<std::size_t>(characters - shown, 3 + random() % 9));
            shown += word.size();
            line += word;
        }
        break;
    }
    case 2:
        for (std::size_t c = 0; c < characters; ++c) {
            line += "\x1b[38;2;" + std::to_string(random() % 256) + ";" + std::to_string(random() % 256) + ";"
                + std::to_string(random() % 256) + "m";
            line += static_cast<char>('a' + random() % 26);
        }
        break;
    default:
        for (std::size_t c = 0; c < characters / 2; ++c)
            line += "\xe6\x97\xa5";
        break;
    }
    return line + "\x1b[0m\r\n";
}

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ScrollbackLineMemory(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::int64_t scrollback = state.range(1);
    std::mt19937 random(11);
    std::string stream;
    for (std::int64_t line = 0; line < scrollback + benchRows; ++line)
        stream += scrollbackLine(random, kind);
    for (auto _ : state) {
        NullDelegate delegate;
        malloc_trim(0);
        const auto before = mallinfo2().uordblks + CellBlockAllocator::usage().blockBytes;
        const long residentBefore = residentKilobytes();
        Terminal terminal(&delegate, options(benchCols, benchRows, scrollback));
        feedInSlices(terminal, stream);
        const auto after = mallinfo2().uordblks + CellBlockAllocator::usage().blockBytes;
        const auto lines = terminal.buffer().lines().count();
        state.counters["KB/line"] = static_cast<double>(after - before) / 1024.0 / static_cast<double>(lines);
        state.counters["MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
        state.counters["RSS MB"] = static_cast<double>(residentKilobytes() - residentBefore) / 1024.0;
    }
}
BENCHMARK(BM_ScrollbackLineMemory)
    ->ArgsProduct({ { 0, 1, 2, 3 }, { benchScrollback, 50000 } })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the machine charges for memory a process has not touched before, against memory it
// reuses: the one cost a longer scrollback cannot avoid while it fills is the first touch of the
// megabytes its lines need. Argument: 0 reuses one mapping, 1 maps fresh memory each time.
void BM_TouchScrollbackSizedMemory(benchmark::State& state)
{
    constexpr std::size_t bytes = std::size_t { 16 } << 20;
    const bool fresh = state.range(0) != 0;
    void* kept = fresh ? nullptr : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (kept != nullptr)
        std::memset(kept, 1, bytes);
    for (auto _ : state) {
        void* memory = kept;
        if (fresh) {
            state.PauseTiming();
            memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            state.ResumeTiming();
        }
        std::memset(memory, 2, bytes);
        benchmark::DoNotOptimize(memory);
        benchmark::ClobberMemory();
        if (fresh) {
            state.PauseTiming();
            munmap(memory, bytes);
            state.ResumeTiming();
        }
    }
    if (kept != nullptr)
        munmap(kept, bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TouchScrollbackSizedMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
