// The layout service's commands on a 64-pane layout (target: each under 20 µs), and writing plus
// reading that layout's stored form (target: under 500 µs).

#include "TerminalDomain/TerminalLayoutService.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace TerminalDomain;
using Command = TerminalLayoutCommand;

namespace {

// Hands out predictable ids in place of random ones. Each instance counts from its own start, so
// two services given the same commands name their panes alike; BM_ClosePane depends on that.
class CountingIDs final : public TerminalPaneIDGenerating {
public:
    // The number is decimal and padded with zeros to eight digits: the first call gives
    // PANE-00000001, the tenth PANE-00000010.
    TerminalPaneID makePaneID() override { return TerminalPaneID(QStringLiteral("PANE-%1").arg(++count_, 8, 10, QLatin1Char('0'))); }

private:
    int count_ = 0;
};

const QUrl folder(QStringLiteral("file:///home/me/projects/tolva/"));

TerminalLayoutService makeService()
{
    // Every service gets a generator of its own, so its ids start again at 1 whatever ran before.
    return TerminalLayoutService(std::make_shared<CountingIDs>(), folder);
}

// Eight columns of eight panes, built the way a user would: open a column, split it down.
TerminalLayoutState layout64(const TerminalLayoutService& service)
{
    TerminalLayoutState state;
    for (int column = 0; column < 8; ++column) {
        // One open and seven splits per column: 8 * (1 + 7) = 64 panes.
        service.apply(Command::OpenTerminal { folder }, state);
        for (int row = 1; row < 8; ++row)
            service.apply(Command::SplitFocusedPane { TerminalSplitAxis::horizontal }, state);
    }
    return state;
}

// A pane in the middle of the layout, focused.
TerminalLayoutState focusedInTheMiddle(const TerminalLayoutService& service)
{
    TerminalLayoutState state = layout64(service);
    // The root is dereferenced unchecked, so the layout must already hold panes.
    const QList<TerminalPaneID> ids = state.root->paneIDs();
    // With 64 ids this picks index 64 / 2 + 3 = 35, well away from both ends of the list.
    state.focusedPaneID = ids[ids.size() / 2 + 3];
    return state;
}

// Commands that add or remove a pane start each iteration from the same layout.
void runOnFreshCopies(benchmark::State& bench, const Command& command)
{
    // The service that builds the base layout also runs the timed commands, so its counter carries
    // on past the ids in use and a new pane cannot repeat one of them.
    const TerminalLayoutService service = makeService();
    const TerminalLayoutState base = focusedInTheMiddle(service);
    std::optional<TerminalLayoutState> state;
    for (auto _ : bench) {
        // Dropping the last iteration's layout and copying the next are not the command's work.
        bench.PauseTiming();
        state.reset();
        state = base;
        // Qt containers share their data until one copy is written to. Detaching here does the
        // deep copy while the clock is stopped; otherwise the command's first write to the panes
        // would pay for it.
        state->panes.detach();
        bench.ResumeTiming();
        service.apply(command, *state);
        benchmark::DoNotOptimize(*state);
    }
    // Counts the panes of the starting layout, not of the one the command leaves behind.
    bench.counters["panes"] = double(base.panes.size());
}

void BM_OpenTerminal(benchmark::State& bench)
{
    runOnFreshCopies(bench, Command::OpenTerminal { folder });
}

void BM_SplitHorizontal(benchmark::State& bench)
{
    runOnFreshCopies(bench, Command::SplitFocusedPane { TerminalSplitAxis::horizontal });
}

void BM_SplitVertical(benchmark::State& bench)
{
    runOnFreshCopies(bench, Command::SplitFocusedPane { TerminalSplitAxis::vertical });
}

void BM_ClosePane(benchmark::State& bench)
{
    const TerminalLayoutService service = makeService();
    // This id comes from a different layout than the one it is closed in. It matches because
    // runOnFreshCopies builds its base by the same steps with a counter that also starts at 1.
    const TerminalPaneID focused = *focusedInTheMiddle(service).focusedPaneID;
    runOnFreshCopies(bench, Command::ClosePane { focused });
}

// Moves there and back, so the layout stays the same size.
void BM_MoveFocusedPane(benchmark::State& bench)
{
    const TerminalLayoutService service = makeService();
    TerminalLayoutState state = focusedInTheMiddle(service);
    bool down = true;
    for (auto _ : bench) {
        // The state carries over from one iteration to the next, so the mean time covers both
        // directions.
        service.apply(Command::MoveFocusedPane { down ? TerminalMoveDirection::down : TerminalMoveDirection::up }, state);
        down = !down;
    }
}

void BM_MoveAcrossColumns(benchmark::State& bench)
{
    const TerminalLayoutService service = makeService();
    TerminalLayoutState state = focusedInTheMiddle(service);
    bool right = true;
    for (auto _ : bench) {
        // Alternates the two diagonal directions on one layout that is never reset, so each move
        // starts from where the last one left the pane.
        service.apply(Command::MoveFocusedPane { right ? TerminalMoveDirection::upRight : TerminalMoveDirection::upLeft }, state);
        right = !right;
    }
}

void BM_FocusPane(benchmark::State& bench)
{
    const TerminalLayoutService service = makeService();
    TerminalLayoutState state = focusedInTheMiddle(service);
    const QList<TerminalPaneID> ids = state.root->paneIDs();
    qsizetype next = 0;
    for (auto _ : bench) {
        service.apply(Command::FocusPane { ids[next] }, state);
        // 7 and 64 have no common factor, so the steps reach every id before one repeats: 0, 7,
        // ... 63, then 70 % 64 = 6. Successive commands thus never name the same pane.
        next = (next + 7) % ids.size();
    }
}

void BM_UpdatePaneWorkingDirectory(benchmark::State& bench)
{
    const TerminalLayoutService service = makeService();
    TerminalLayoutState state = focusedInTheMiddle(service);
    // Built once outside the loop, with a ".." segment in its path. From the second iteration on,
    // the command is applied to a pane that has already received it.
    const Command command = Command::UpdatePaneWorkingDirectory { *state.focusedPaneID,
        QUrl(QStringLiteral("file:///home/me/projects/tolva/src/../tests/")) };
    for (auto _ : bench)
        service.apply(command, state);
}

void BM_UpdatePaneTitle(benchmark::State& bench)
{
    const TerminalLayoutService service = makeService();
    TerminalLayoutState state = focusedInTheMiddle(service);
    // Two different titles take turns, so no iteration repeats the title just sent. The first has
    // a leading space and a trailing space and newline around its text.
    const Command titles[] = { Command::UpdatePaneTitle { *state.focusedPaneID, QStringLiteral(" vim src/main.cpp \n") },
        Command::UpdatePaneTitle { *state.focusedPaneID, QStringLiteral("make -j8") } };
    int which = 0;
    for (auto _ : bench) {
        service.apply(titles[which], state);
        which ^= 1;
    }
}

void BM_EncodeDecode64(benchmark::State& bench)
{
    const TerminalLayoutState state = focusedInTheMiddle(makeService());
    qsizetype bytes = 0;
    for (auto _ : bench) {
        // Compact output has no indentation or line breaks, which keeps both the text and the
        // parsing small.
        const QByteArray json = QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
        auto decoded = TerminalLayoutState::fromJson(QJsonDocument::fromJson(json).object());
        benchmark::DoNotOptimize(decoded);
        bytes = json.size();
    }
    // The size of one encoded layout, not a total over the iterations.
    bench.counters["bytes"] = double(bytes);
}

void BM_Encode64(benchmark::State& bench)
{
    // Times both halves of writing: building the JSON object and turning it into bytes.
    const TerminalLayoutState state = focusedInTheMiddle(makeService());
    for (auto _ : bench)
        benchmark::DoNotOptimize(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact));
}

void BM_Decode64(benchmark::State& bench)
{
    // Encoded once before the loop, so only parsing the text and rebuilding the layout are timed.
    const QByteArray json = QJsonDocument(focusedInTheMiddle(makeService()).toJson()).toJson(QJsonDocument::Compact);
    for (auto _ : bench)
        benchmark::DoNotOptimize(TerminalLayoutState::fromJson(QJsonDocument::fromJson(json).object()));
}

} // namespace

BENCHMARK(BM_OpenTerminal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitHorizontal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitVertical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClosePane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveFocusedPane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveAcrossColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FocusPane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatePaneWorkingDirectory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatePaneTitle)->Unit(benchmark::kMicrosecond);
// Reported in microseconds like the rest, so the figure can be held directly against the 500 µs
// target.
BENCHMARK(BM_EncodeDecode64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode64)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
