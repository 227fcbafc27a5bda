// A pane's output path: a command's output reaching a shown pane view (offscreen) as the pty
// reader delivers it, 4 KiB a read and a turn of the event loop every 16 reads, with a prompt
// mark every 40 lines as a shell with integration prints them. Main-thread CPU time per MiB.
#include "Settings/SettingsStore.h"
#include "Terminal/PasteTerminalView.h"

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

void BM_PaneOutput(benchmark::State& state)
{
    QTemporaryDir folder;
    Settings::SettingsStore settings(folder.filePath(QStringLiteral("settings.json")));
    Terminal::PasteTerminalView view(settings);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    const std::string text = output();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (auto _ : state) {
        for (std::size_t start = 0, reads = 0; start < text.size(); start += 4096, ++reads) {
            view.dataReceived(std::span(bytes + start, std::min<std::size_t>(4096, text.size() - start)));
            if (reads % 16 == 15)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PaneOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
