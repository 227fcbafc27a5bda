#include "../KavrelloWindow/WindowBenchSupport.h"

#include "Kavrello/Automation/KavrelloDiagnosticOverlays.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/Window/KavrelloRootContext.h"
#include "Kavrello/Automation/KavrelloStatusElement.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

using namespace Kavrello;

// One tick of the terminal automation probe: five texts computed, none changed.
void BM_TerminalAutomationTick(benchmark::State& state)
{
    KavrelloTerminalAutomationStatus status(QStringLiteral("pane-1"), true);
    for (auto _ : state)
        status.setPaneID(QStringLiteral("pane-1"));
}
BENCHMARK(BM_TerminalAutomationTick)->Unit(benchmark::kMicrosecond);

void BM_TerminalStateTick(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KavrelloTerminalStateStatus::stateText(QStringLiteral("pane-1")));
}
BENCHMARK(BM_TerminalStateTick)->Unit(benchmark::kMicrosecond);

// The first-responder and keyboard probes' tick, with a window that has a focused field.
void BM_FirstResponderTick(benchmark::State& state)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    field->setFocus();
    for (auto _ : state)
        benchmark::DoNotOptimize(KavrelloFirstResponderStatusOverlay::currentKind());
}
BENCHMARK(BM_FirstResponderTick)->Unit(benchmark::kMicrosecond);

void BM_WindowCountTick(benchmark::State& state)
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(KavrelloAutomationDiagnosticsOverlay::windowCountText());
}
BENCHMARK(BM_WindowCountTick)->Unit(benchmark::kMicrosecond);

// A status text set again unchanged, and changed.
void BM_StatusElementSet(benchmark::State& state)
{
    KavrelloStatusElement element(QStringLiteral("kavrello.windowCount"), QStringLiteral("1"), true);
    const QString texts[] = { QStringLiteral("1"), QStringLiteral("2") };
    int i = 0;
    for (auto _ : state)
        element.setText(texts[(i++ / 2) % 2]);
}
BENCHMARK(BM_StatusElementSet)->Unit(benchmark::kMicrosecond);

// A window with its status column; with `openFile`, a loaded file of 2000 lines in its editor.
struct ColumnBench {
    explicit ColumnBench(bool openFile)
    {
        KavrelloStore& store = bench.window->rootView().context().store();
        if (openFile) {
            const QString path = bench.home.filePath(QStringLiteral("big.txt"));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            for (int line = 0; line < 2000; ++line)
                file.write("let value = compute(input, factor) + offset // a line of ordinary length\n");
            file.close();
            store.editorStore().openFileInActiveArea(QUrl::fromLocalFile(path), std::nullopt, true);
            WindowBench::waitFor([&] { return column.element(QStringLiteral("kavrello.editor.activeDocumentByteCount"))->text() != "0"; });
        }
    }
    WindowBench::BenchWindow bench;
    KavrelloAccessibilityStatusOverlay column { bench.window->rootView().context().store(), bench.window->rootView().context().focusCoordinator(),
        bench.window->rootView().context().workspacePanelModel(), true };
};

// One turn of the event loop that recomputes the whole column (new frames each time, so two texts
// change); range 1 has a file open in the editor.
void BM_StatusColumnRecompute(benchmark::State& state)
{
    ColumnBench fixture(state.range(0) != 0);
    const KavrelloLayoutFrames frames[] = { KavrelloLayoutFrames({ { KavrelloLayoutFrameKind::window, QRectF(0, 0, 1200, 800) } }),
        KavrelloLayoutFrames({ { KavrelloLayoutFrameKind::window, QRectF(0, 0, 1201, 800) } }) };
    int i = 0;
    for (auto _ : state) {
        fixture.column.setLayoutFrames(frames[i++ % 2]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StatusColumnRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The editor's share of a recompute: the active workbench's snapshot and its nineteen texts.
void BM_EditorStatusTexts(benchmark::State& state)
{
    ColumnBench fixture(state.range(0) != 0);
    const KavrelloEditorStoreInterface& editors = fixture.bench.window->rootView().context().store().editorStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(KavrelloAccessibilityStatusOverlay::editorTexts(editors.diagnosticSnapshot()));
}
BENCHMARK(BM_EditorStatusTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
