// What the palette's views cost on the main thread, on the offscreen platform: opening it over a
// window's content up to its first painted frame, a selection move repainted, and a ranking of
// 100,000 entries handed to the results list.
#include "CommandPalette/CommandPaletteRanker.h"
#include "CommandPalette/StaticCommandPaletteItemProvider.h"
#include "CommandPalette/Views/CommandPaletteOverlay.h"
#include "CommandPalette/Views/CommandPaletteResultsList.h"
#include "CommandPalette/Views/CommandPaletteView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace CommandPaletteDomain;
using namespace CommandPalette;

QList<CommandPaletteItem> entries(int count)
{
    QList<CommandPaletteItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        CommandPaletteItem item;
        item.id = { QStringLiteral("file:/work/src/file%1.cpp").arg(i) };
        item.title = QStringLiteral("file%1.cpp").arg(i);
        item.subtitle = QStringLiteral("src/module%1/file%2.cpp").arg(i % 50).arg(i);
        item.systemImage = QStringLiteral("doc.text");
        item.kind = CommandPaletteItemKind::file;
        item.action = CommandPaletteAction::openFile(QStringLiteral("/work/src/file%1.cpp").arg(i));
        items.append(std::move(item));
    }
    return items;
}

struct Window {
    explicit Window(int count)
        : provider(std::make_shared<StaticCommandPaletteItemProvider>(entries(count)))
        , store(CommandPaletteState(), { provider }, std::nullopt, nullptr)
    {
        content.resize(1200, 800);
        overlay = new CommandPaletteOverlay(store, &content);
        content.show();
        QCoreApplication::processEvents();
    }
    void waitForAnswer()
    {
        while (store.state().isSearching)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::shared_ptr<StaticCommandPaletteItemProvider> provider;
    CommandPaletteStore store;
    QWidget content;
    CommandPaletteOverlay* overlay;
};

// present() to the first frame of the window painted with the panel over it.
void BM_OpenToFirstFrame(benchmark::State& state)
{
    Window window(200);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.store.present(CommandPaletteMode::commands);
        window.content.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        window.waitForAnswer();
        window.store.dismiss(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// One Down: the store's move and the rows restyled, then (second argument 1) the next frame painted.
void BM_SelectionMoveRepaint(benchmark::State& state)
{
    Window window(int(state.range(0)));
    window.store.present(CommandPaletteMode::files);
    window.waitForAnswer();
    QWidget* panel = window.overlay->view();
    // The panel is in place once it has faded in.
    QElapsedTimer settle;
    settle.start();
    while (panel->x() < 0 && settle.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qint64 step = 1;
    for (auto _ : state) {
        if (window.store.state().selectedIndex >= 3 || window.store.state().selectedIndex <= 0)
            step = window.store.state().selectedIndex <= 0 ? 1 : -1;
        QElapsedTimer timer;
        timer.start();
        window.store.moveSelection(step);
        // The frame after the move: what it made dirty is painted (the rows whose selection changed);
        // the selection stays among the rows in view, so nothing scrolls.
        if (state.range(1))
            QCoreApplication::sendPostedEvents(panel->window(), QEvent::UpdateRequest);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetLabel(std::to_string(window.store.state().items.size()) + " entries");
}
BENCHMARK(BM_SelectionMoveRepaint)->ArgsProduct({ { 1000, 100000 }, { 0, 1 } })->UseManualTime()->Unit(benchmark::kMicrosecond);

// A ranking of 100,000 entries handed to the results list: the groups built, rows laid out.
void BM_PublishToResultsList(benchmark::State& state)
{
    const CommandPalettePreparedItems prepared(entries(100000));
    const std::atomic<bool> never { false };
    const CommandPaletteItemList ranked[2] = { *CommandPaletteRanker::rank(prepared, { "file", CommandPaletteMode::files }, never),
        *CommandPaletteRanker::rank(prepared, { "fi", CommandPaletteMode::files }, never) };
    CommandPaletteResultsList list;
    list.resize(620, 300);
    list.show();
    CommandPaletteState palette(true, { "file", CommandPaletteMode::files }, {}, 0, std::nullopt, false);
    int which = 0;
    for (auto _ : state) {
        palette.items = ranked[which ^= 1];
        list.setState(palette);
    }
    state.SetLabel(std::to_string(ranked[0].size()) + " entries");
}
BENCHMARK(BM_PublishToResultsList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
