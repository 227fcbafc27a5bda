// Scrollback snapshots of running panes: what a save costs the interface thread, and a busy pane's
// output with its saves on and off.
//
// BM_SnapshotText/<lines>: taking one pane's snapshot text (its last 200 lines) from a full
// scrollback of <lines> lines of 120 columns: the whole of a save's work on the interface thread
// (the file is written on the snapshot writer's thread).
// BM_BusyPaneOutput/<interval ms>: 4 MiB of output reaching a shown pane (offscreen) of a window's
// registry as the pty reader delivers it, with the pane saving its snapshot at most once an
// interval; 0 is no saving. Main-thread time per stream, and the saves made.
#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Settings/SettingsStore.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"
#include "Terminal/TerminalScrollbackSnapshots.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string lines(int count, int width)
{
    std::string text;
    for (int line = 0; line < count; ++line) {
        std::string row = "line " + std::to_string(line) + ": ";
        while (int(row.size()) < width)
            row += char('a' + (row.size() % 26));
        text += row + "\r\n";
    }
    return text;
}

void BM_SnapshotText(benchmark::State& state)
{
    QTemporaryDir folder;
    Settings::SettingsStore settings(folder.filePath(QStringLiteral("settings.json")));
    Terminal::PasteTerminalView view(settings);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    view.getTerminal().setScrollback(int(state.range(0)));
    view.getTerminal().resize(120, 40);
    view.feed(std::string_view(lines(int(state.range(0)) + 100, 120)));
    std::size_t size = 0;
    for (auto _ : state) {
        const QString text = view.scrollbackSnapshotText(200);
        size = std::size_t(text.size());
        benchmark::DoNotOptimize(text);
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
    auto* view = new Terminal::PasteTerminalView(processes.settings());
    view->getTerminal().setScrollback(10'000);
    processes.adopt({ Terminal::TerminalPaneID(QStringLiteral("busy")), std::make_shared<Terminal::TerminalProcesses::ViewCustody>(view), {} });
    view->resize(1200, 800);
    view->show();
    QCoreApplication::processEvents();
    // A build's output, with a prompt mark every 40 lines.
    std::string text;
    for (int line = 0; text.size() < (4u << 20); ++line) {
        if (line % 40 == 0)
            text += "\x1b]133;A\x07$ make\r\n";
        text += "src/module" + std::to_string(line % 97) + ".cpp: compiled in " + std::to_string(line % 13) + " ms\r\n";
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    int saves = 0;
    for (auto _ : state) {
        for (std::size_t start = 0, reads = 0; start < text.size(); start += 4096, ++reads) {
            const bool due = processes.scrollbackSnapshotPending(Terminal::TerminalPaneID(QStringLiteral("busy")));
            view->dataReceived(std::span(bytes + start, std::min<std::size_t>(4096, text.size() - start)));
            if (reads % 16 == 15) {
                QCoreApplication::processEvents();
                saves += due && !processes.scrollbackSnapshotPending(Terminal::TerminalPaneID(QStringLiteral("busy")));
            }
        }
        QCoreApplication::processEvents();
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
