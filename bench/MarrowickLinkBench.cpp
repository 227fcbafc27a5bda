// Link lookup as a pointer hovers: a URL on an ordinary row, a URL wrapped over rows, and a
// position inside a long block of full-width rows that a program broke at the edge itself
// (base64 output), where the soft-wrap rule joins rows; plus a double click in a long row.
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/Core/Terminal.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Marrowick;

namespace {

TerminalOptions options()
{
    TerminalOptions result;
    result.cols = 76;
    result.rows = 40;
    result.scrollback = 5000;
    return result;
}

// Base64-looking text: link characters only, a slash now and then, no full stop.
std::string base64Row(int seed)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string row;
    for (int i = 0; i < 76; ++i)
        row += alphabet[static_cast<std::size_t>((seed * 31 + i * 17) % 64)];
    return row;
}

void hover(benchmark::State& state, const std::string& text, Position at)
{
    Terminal terminal(nullptr, options());
    terminal.feed(text);
    const Position position { at.col, at.row < 0 ? terminal.buffer().yBase() + terminal.buffer().y() + at.row : at.row };
    for (auto _ : state) {
        auto link = terminal.linkMatch(LinkLookupLocation::buffer(position), LinkLookupMode::explicitAndImplicit);
        benchmark::DoNotOptimize(link);
    }
}

void BM_HoverUrlOnOneRow(benchmark::State& state)
{
    hover(state, "ls output: see https://example.test/some/path?query=1 for details\r\n", { 20, -1 });
}
BENCHMARK(BM_HoverUrlOnOneRow);

void BM_HoverUrlWrappedOverFourRows(benchmark::State& state)
{
    std::string url = "https://example.test/";
    while (url.size() < 290)
        url += "segment/";
    hover(state, url + "\r\n", { 10, -3 });
}
BENCHMARK(BM_HoverUrlWrappedOverFourRows);

void BM_HoverInsideBrokenBase64Block(benchmark::State& state)
{
    std::string text;
    const int rows = static_cast<int>(state.range(0));
    for (int i = 0; i < rows; ++i)
        text += base64Row(i) + "\r\n";
    hover(state, text, { 30, -rows / 2 });
    state.counters["rows"] = rows;
}
BENCHMARK(BM_HoverInsideBrokenBase64Block)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One logical line wrapped over many rows, the pointer at a new cell every time, so nothing
// remembered from the previous lookup applies: the cost of a first hover.
void coldHoverOverLongLine(benchmark::State& state, const std::string& line)
{
    Terminal terminal(nullptr, options());
    terminal.feed(line + "\r\n");
    const std::int64_t lastRow = terminal.buffer().yBase() + terminal.buffer().y() - 1;
    const std::int64_t rows = static_cast<std::int64_t>(line.size()) / 76;
    std::int64_t step = 0;
    for (auto _ : state) {
        const std::int64_t row = lastRow - (step * 7) % std::max<std::int64_t>(rows, 1);
        const std::int64_t col = (step * 13) % 76;
        ++step;
        auto link = terminal.linkMatch(LinkLookupLocation::buffer({ col, row }), LinkLookupMode::explicitAndImplicit);
        benchmark::DoNotOptimize(link);
    }
    state.counters["chars"] = static_cast<double>(line.size());
}

void BM_ColdHoverLongBase64Line(benchmark::State& state)
{
    std::string line;
    for (int i = 0; line.size() < static_cast<std::size_t>(state.range(0)); ++i)
        line += base64Row(i);
    coldHoverOverLongLine(state, line);
}
BENCHMARK(BM_ColdHoverLongBase64Line)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_ColdHoverLongProseLineWithUrls(benchmark::State& state)
{
    std::string line;
    while (line.size() < static_cast<std::size_t>(state.range(0)))
        line += "some words of a long log line, then https://example.test/path/to/item?id=42 and /usr/lib/x.so ";
    coldHoverOverLongLine(state, line);
}
BENCHMARK(BM_ColdHoverLongProseLineWithUrls)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_DoubleClickWordInLongRow(benchmark::State& state)
{
    Terminal terminal(nullptr, options());
    terminal.feed(std::string(75, 'w'));
    SelectionService selection(terminal);
    for (auto _ : state) {
        selection.selectWord({ 40, 0 }, terminal.displayBuffer());
        benchmark::DoNotOptimize(selection.end());
    }
}
BENCHMARK(BM_DoubleClickWordInLongRow);

} // namespace

BENCHMARK_MAIN();
