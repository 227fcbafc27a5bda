// Resize figures: a 150-column buffer with a full 10,000-line scrollback of realistic output
// re-wrapped to 80 columns, and the 80-column result widened back to 150.
#include "Marrowick/Core/Buffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

// Builds a repeatable scrollback by printing generated text through the buffer's own insertion
// calls, then times Buffer::resize on it. The two re-wrapping benchmarks use up their input, so
// each iteration builds a fresh buffer while the timer is paused. The rows-only benchmark keeps
// one buffer and switches it between two heights. The scroll callback has to be installed before
// any text goes in, because newLine calls it at the bottom row.
constexpr std::int64_t wideCols = 150;
constexpr std::int64_t narrowCols = 80;
constexpr std::int64_t screenRows = 50;
constexpr std::int64_t scrollbackLines = 10000;

// The callback holds a reference to the Buffer object itself, so the buffer must stay at its
// address. Moving the unique_ptr that owns it is fine.
void installScroll(Buffer& buffer)
{
    buffer.scroll = [&buffer](bool isWrapped) {
        auto& lines = buffer.lines();
        // While the list still has room, the base moves down with each pushed line, and the
        // display follows it. At maximum length a line is recycled instead and both offsets stay
        // put.
        if (lines.count() == lines.maxLength()) {
            lines.recycle(Attribute::defaultAttribute);
        } else {
            lines.push(buffer.getBlankLine(Attribute::defaultAttribute));
            buffer.setYBase(buffer.yBase() + 1);
            buffer.setYDisp(buffer.yBase());
        }
        lines[lines.count() - 1].isWrapped = isWrapped;
    };
}

// Passing false marks the new bottom row as the start of a line, not a continuation of the row
// above.
void newLine(Buffer& buffer)
{
    buffer.setX(0);
    if (buffer.y() < buffer.rows() - 1)
        buffer.setY(buffer.y() + 1);
    else
        buffer.scroll(false);
}

// Output such as builds and logs give: empty lines, short and medium lines, long lines that
// wrap two or three times, and now and then a line with wide characters. The same seed gives
// the same buffer every time.
std::unique_ptr<Buffer> filledBuffer()
{
    auto buffer = std::make_unique<Buffer>(wideCols, screenRows, 8, scrollbackLines);
    installScroll(*buffer);
    buffer->fillViewportRows();
    buffer->wraparound = true;

    // Every choice below draws from this one generator, so adding or reordering a draw changes all
    // the text after it.
    std::mt19937_64 rng(2024);
    std::uniform_int_distribution<int> percent(0, 99);
    const Attribute dim(Attribute::Color::ansi256(8), Attribute::Color());
    std::vector<std::uint8_t> text;
    const std::int64_t target = screenRows + scrollbackLines;
    std::int64_t printed = 0;
    // Twice the target is 20,100 estimated rows. The estimate is at most double the rows really
    // filled, so at least 10,050 are printed.
    while (printed < target * 2) {
        const int kind = percent(rng);
        std::int64_t length = 0;
        if (kind < 10)
            length = 0;
        else if (kind < 45)
            length = std::uniform_int_distribution<std::int64_t>(1, 40)(rng);
        else if (kind < 85)
            length = std::uniform_int_distribution<std::int64_t>(40, wideCols)(rng);
        else
            length = std::uniform_int_distribution<std::int64_t>(wideCols, 3 * wideCols)(rng);
        const bool withWide = percent(rng) < 15;
        const Attribute& attribute = percent(rng) < 20 ? dim : Attribute::defaultAttribute;
        std::int64_t col = 0;
        while (col < length) {
            if (withWide && percent(rng) < 30) {
                buffer->insertCharacter(CharData{.code = 0x4E00 + percent(rng), .width = 2, .attribute = attribute});
                // A wide character may overshoot by one: with length 41 and col 40, col becomes 42
                // and the loop ends.
                col += 2;
                continue;
            }
            // Lines with wide characters get runs of at most 6 bytes, so the 30 percent draw is
            // repeated along the line.
            const std::int64_t run = std::min<std::int64_t>(length - col, withWide ? 6 : length);
            text.resize(static_cast<std::size_t>(run));
            for (auto& byte : text)
                byte = static_cast<std::uint8_t>(percent(rng) < 15 ? ' ' : 'a' + percent(rng) % 26);
            std::int64_t done = 0;
            // One call may take only part of the run, so the rest is offered again from where it
            // stopped.
            while (done < run)
                done += buffer->insertAsciiRun(std::span(text).subspan(static_cast<std::size_t>(done)), attribute);
            col += run;
        }
        newLine(*buffer);
        // A length of 320 counts as 1 + 320 / 150 = 3 rows. An exact 150 counts as 2, though its
        // cells fill one.
        printed += 1 + length / wideCols;
    }
    return buffer;
}

// What the filled buffer holds, for the report.
void describe(benchmark::State& state, const Buffer& buffer)
{
    std::int64_t wrapped = 0;
    std::int64_t withWide = 0;
    for (std::int64_t i = 0; i < buffer.lines().count(); ++i) {
        const BufferLine& line = buffer.lines().read(i);
        wrapped += line.isWrapped ? 1 : 0;
        for (const CharData& cell : line.cellSpan()) {
            if (cell.width == 2) {
                // Counts lines, not cells, so the first wide cell settles it.
                ++withWide;
                break;
            }
        }
    }
    state.counters["lines"] = static_cast<double>(buffer.lines().count());
    state.counters["wrapped"] = static_cast<double>(wrapped);
    state.counters["withWide"] = static_cast<double>(withWide);
}

void BM_ReflowNarrower(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = filledBuffer();
        state.ResumeTiming();
        buffer->resize(narrowCols, screenRows);
        benchmark::DoNotOptimize(buffer->lines().count());
        // Freeing the buffer is kept out of the measured time.
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
    // The counters come from a new 150-column buffer, so they describe the input before narrowing.
    describe(state, *filledBuffer());
}
BENCHMARK(BM_ReflowNarrower)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_ReflowWider(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = filledBuffer();
        // Untimed preparation: the widening starts from lines that narrowing has already wrapped.
        buffer->resize(narrowCols, screenRows);
        state.ResumeTiming();
        buffer->resize(wideCols, screenRows);
        benchmark::DoNotOptimize(buffer->lines().count());
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReflowWider)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(false);

// Rows only: the screen grows and shrinks against the full scrollback (no re-wrapping).
void BM_ResizeRowsOnly(benchmark::State& state)
{
    auto buffer = filledBuffer();
    bool taller = true;
    for (auto _ : state) {
        // Iterations alternate between 60 and 50 rows, so the reported time averages growing and
        // shrinking.
        buffer->resize(wideCols, taller ? screenRows + 10 : screenRows);
        taller = !taller;
    }
}
BENCHMARK(BM_ResizeRowsOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
