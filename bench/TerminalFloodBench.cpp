// The window flood benchmark's four streams (TolvaFloodBench/FloodStreams.h: the same bytes) fed
// into a terminal view of 150 × 50 cells with 10,000 lines of scrollback, each LF made CR LF and
// in 128 KiB slices as the pty hands them over: the parsing, the screen model and the view's own
// work per feed (scroll reports, display requests), without the pty and without drawing (nothing
// paints until the event loop runs). Run whole under callgrind with `--once STREAM` (ascii,
// mixed, redraw or sync) for an instruction count of one pass over 16 MiB:
//   valgrind --tool=callgrind --toggle-collect='*feedOnce*' TerminalFloodBench --once redraw
// `--once STREAM KIB` feeds slices of KIB KiB instead: a pty hands a fast reader far smaller
// pieces than 128 KiB, and a synchronized update then often spans two of them.
#include "TolvaFloodBench/FloodStreams.h"

#include "Marrowick/View/TerminalView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

using namespace Marrowick;

namespace {

constexpr int screenCols = 150;
constexpr int screenRows = 50;
constexpr std::size_t streamSize = std::size_t { 16 } << 20;
std::size_t sliceSize = std::size_t { 128 } << 10;

const std::string& stream(FloodStreams::Kind kind)
{
    static std::string streams[std::size(FloodStreams::allKinds)];
    std::string& text = streams[static_cast<int>(kind)];
    if (text.empty()) {
        // As the pty hands it over: newline translation makes every LF a CR LF.
        const std::string generated = FloodStreams::generate(kind, streamSize, screenCols, screenRows);
        text.reserve(generated.size() + generated.size() / 32);
        for (const char c : generated) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
    }
    return text;
}

std::unique_ptr<TerminalView> makeView()
{
    auto view = std::make_unique<TerminalView>(QRect(0, 0, 400, 300));
    const QSizeF cell = *view->cellDimension();
    const QSize size(static_cast<int>(screenCols * cell.width() + TerminalView::scrollerWidth), static_cast<int>(screenRows * cell.height()));
    view->resize(size);
    view->resizeTerminalToFrame(size);
    return view;
}

// One pass over the stream, slice by slice.
__attribute__((noinline)) void feedOnce(TerminalView& view, const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += sliceSize)
        view.feed(std::span<const std::uint8_t>(bytes + at, std::min(sliceSize, text.size() - at)));
}

void feedStream(benchmark::State& state, FloodStreams::Kind kind)
{
    const std::string& text = stream(kind);
    auto view = makeView();
    if (view->getTerminal().cols() != screenCols || view->getTerminal().rows() != screenRows) {
        state.SkipWithError("the view did not take 150 x 50 cells");
        return;
    }
    // The first pass fills the scrollback and the caches; the figure is about the passes after it.
    feedOnce(*view, text);
    for (auto _ : state)
        feedOnce(*view, text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FloodPlainLines(benchmark::State& state) { feedStream(state, FloodStreams::Kind::plainLines); }
void BM_FloodMixedScripts(benchmark::State& state) { feedStream(state, FloodStreams::Kind::mixedScripts); }
void BM_FloodCursorRedraws(benchmark::State& state) { feedStream(state, FloodStreams::Kind::cursorRedraws); }
void BM_FloodSynchronizedFrames(benchmark::State& state) { feedStream(state, FloodStreams::Kind::synchronizedFrames); }

} // namespace

BENCHMARK(BM_FloodPlainLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FloodMixedScripts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FloodCursorRedraws)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FloodSynchronizedFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--once") == 0) {
        if (argc == 4)
            sliceSize = std::max<std::size_t>(1, std::strtoul(argv[3], nullptr, 10)) << 10;
        for (const FloodStreams::Kind kind : FloodStreams::allKinds) {
            if (std::strcmp(argv[2], FloodStreams::shortName(kind)) != 0)
                continue;
            const std::string& text = stream(kind);
            auto view = makeView();
            feedOnce(*view, text);
            std::printf("%s: %zu bytes fed\n", FloodStreams::name(kind), text.size());
            return 0;
        }
        std::fprintf(stderr, "TerminalFloodBench: no stream named %s (ascii, mixed, redraw, sync)\n", argv[2]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
