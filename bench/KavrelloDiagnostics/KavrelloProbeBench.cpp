#include "Kavrello/KavrelloDiagnosticOverlays.h"
#include "Kavrello/KavrelloStatusElement.h"

#include <QApplication>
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
