// A pane's output path: a command's output reaching a shown pane view (offscreen) as the pty
// reader delivers it, 4 KiB a read and a turn of the event loop every 16 reads, with a prompt
// mark every 40 lines as a shell with integration prints them. Main-thread CPU time per MiB.
//
// And the scrollback snapshots of running panes:
// BM_SnapshotText/<lines>: taking one pane's snapshot text (its last 200 lines) from a full
// scrollback of <lines> lines of 120 columns: the whole of a save's work on the interface thread
// (the file is written on the snapshot writer's thread).
// BM_BusyPaneOutput/<interval ms>: the same output reaching a pane of a window's registry, which
// saves its snapshot at most once an interval; 0 is no saving. Main-thread time per stream, and
// the saves made.
#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Settings/SettingsStore.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"
#include "Terminal/TerminalScrollbackSnapshots.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string output()
{
    std::string text;
    for (int line = 0; text.size() < (4u << 20); ++line) {
        if (line % 40 == 0)
            text += "\x1b]133;A\x07$ make\r\n";
        text += "src/module" + std::to_string(line % 97) + ".cpp: compiled in " + std::to_string(line % 13) + " ms\r\n";
    }
    return text;
}

// Feeds the output as the pty reader delivers it.
void deliver(Terminal::PasteTerminalView& view, const std::string& text, const std::function<void()>& afterTurn = {})
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t start = 0, reads = 0; start < text.size(); start += 4096, ++reads) {
        view.dataReceived(std::span(bytes + start, std::min<std::size_t>(4096, text.size() - start)));
        if (reads % 16 == 15) {
            QCoreApplication::processEvents();
            if (afterTurn)
                afterTurn();
        }
    }
    QCoreApplication::processEvents();
}

void show(Terminal::PasteTerminalView& view)
{
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
}

void BM_PaneOutput(benchmark::State& state)
{
    QTemporaryDir folder;
    Settings::SettingsStore settings(folder.filePath(QStringLiteral("settings.json")));
    Terminal::PasteTerminalView view(settings);
    show(view);
    const std::string text = output();
    for (auto _ : state)
        deliver(view, text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PaneOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SnapshotText(benchmark::State& state)
{
    QTemporaryDir folder;
    Settings::SettingsStore settings(folder.filePath(QStringLiteral("settings.json")));
    Terminal::PasteTerminalView view(settings);
    show(view);
    view.getTerminal().setScrollback(int(state.range(0)));
    view.getTerminal().resize(120, 40);
    std::string text;
    for (std::int64_t line = 0; line < state.range(0) + 100; ++line) {
        std::string row = "line " + std::to_string(line) + ": ";
        while (row.size() < 120)
            row += char('a' + (row.size() % 26));
        text += row + "\r\n";
    }
    view.feed(std::string_view(text));
    std::size_t size = 0;
    for (auto _ : state) {
        const QString snapshot = view.scrollbackSnapshotText(200);
        size = std::size_t(snapshot.size());
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["chars"] = double(size);
}
BENCHMARK(BM_SnapshotText)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

void BM_BusyPaneOutput(benchmark::State& state)
{
    Terminal::TerminalProcesses processes(Terminal::LoginShell {});
    Marrowick::QtMainLoopScheduler scheduler;
    const double interval = double(state.range(0)) / 1000;
    processes.setKeepsScrollback(interval > 0);
    processes.setScrollbackSnapshotTiming(scheduler, interval);
    const Terminal::TerminalPaneID pane(QStringLiteral("busy"));
    auto* view = new Terminal::PasteTerminalView(processes.settings());
    view->getTerminal().setScrollback(10'000);
    processes.adopt({ pane, std::make_shared<Terminal::TerminalProcesses::ViewCustody>(view), {} });
    show(*view);
    const std::string text = output();
    int saves = 0;
    bool due = false;
    for (auto _ : state) {
        deliver(*view, text, [&] {
            // A save ran in the turn when one was due and none is now.
            saves += due && !processes.scrollbackSnapshotPending(pane);
            due = processes.scrollbackSnapshotPending(pane);
        });
    }
    Terminal::TerminalScrollbackSnapshots::Writer::shared().flush();
    state.counters["saves"] = benchmark::Counter(double(saves), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    processes.pruneTerminals({});
}
BENCHMARK(BM_BusyPaneOutput)->Arg(0)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and snapshots in folders of the benchmark's own.
    QTemporaryDir home;
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        qputenv(name, home.path().toLocal8Bit() + '/' + name);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
