// Screen model figures: printing throughput, snapshot cost, and the memory of a full scrollback.
#include "Marrowick/Core/Buffer.h"

#include "Marrowick/Core/CellBlockAllocator.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

// Scrolls the whole screen up the way the terminal does for a full-screen region.
void installScroll(Buffer& buffer)
{
    buffer.scroll = [&buffer](bool isWrapped) {
        auto& lines = buffer.lines();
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

std::unique_ptr<Buffer> makeBuffer(std::int64_t cols, std::int64_t rows, std::int64_t scrollback)
{
    auto buffer = std::make_unique<Buffer>(cols, rows, 8, scrollback);
    installScroll(*buffer);
    buffer->fillViewportRows();
    buffer->wraparound = true;
    buffer->setY(rows - 1);
    return buffer;
}

std::vector<std::uint8_t> printableText(std::size_t size)
{
    std::vector<std::uint8_t> text(size);
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<std::uint8_t>(' ' + (i * 7) % 95);
    return text;
}

void fillScrollback(Buffer& buffer)
{
    const auto text = printableText(static_cast<std::size_t>(buffer.cols()));
    for (std::int64_t i = 0; i < buffer.lines().maxLength(); ++i)
        buffer.insertAsciiRun(text, Attribute::defaultAttribute);
}

// Argument: scrollback lines. A long scrollback recycles cold lines, so memory speed shows.
void BM_InsertAsciiRun(benchmark::State& state)
{
    auto buffer = makeBuffer(80, 24, state.range(0));
    const auto text = printableText(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer->insertAsciiRun(text, Attribute::defaultAttribute));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_InsertAsciiRun)->Arg(0)->Arg(10000);

void BM_InsertCharacterWide(benchmark::State& state)
{
    auto buffer = makeBuffer(80, 24, 10000);
    const CharData wide{.code = 0x4E2D, .width = 2};
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i)
            buffer->insertCharacter(wide);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_InsertCharacterWide);

void BM_SnapshotOfFullScrollback(benchmark::State& state)
{
    auto buffer = makeBuffer(150, 24, 10000);
    fillScrollback(*buffer);
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer->snapshot());
}
BENCHMARK(BM_SnapshotOfFullScrollback)->Unit(benchmark::kMicrosecond);

// A frame of synchronized output: snapshot, then a program redraws every screen row.
void BM_SnapshotThenRedrawScreen(benchmark::State& state)
{
    auto buffer = makeBuffer(150, 24, 10000);
    fillScrollback(*buffer);
    const auto text = printableText(150);
    for (auto _ : state) {
        auto frozen = buffer->snapshot();
        for (std::int64_t row = 0; row < 24; ++row) {
            buffer->setX(0);
            buffer->setY(row);
            buffer->insertAsciiRun(text, Attribute::defaultAttribute);
        }
        benchmark::DoNotOptimize(frozen);
    }
}
BENCHMARK(BM_SnapshotThenRedrawScreen)->Unit(benchmark::kMicrosecond);

// Heap held by a 150-column pane with 10,000 lines of scrollback, all written.
void BM_ScrollbackMemory(benchmark::State& state)
{
    for (auto _ : state) {
        // Lines keep their cells in chunks of their own, outside the heap.
        const auto before = mallinfo2().uordblks + CellBlockAllocator::usage().blockBytes;
        auto buffer = makeBuffer(150, 24, 10000);
        fillScrollback(*buffer);
        const auto after = mallinfo2().uordblks + CellBlockAllocator::usage().blockBytes;
        state.counters["MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
        state.counters["lines"] = static_cast<double>(buffer->lines().count());
    }
}
BENCHMARK(BM_ScrollbackMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
