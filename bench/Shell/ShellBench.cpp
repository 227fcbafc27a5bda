// A drag step of a host with left, right and bottom panels (the draft, the layout pass, and with
// the repaint it causes), and painting the eleven chrome buttons with their icons cached.
#include "Shell/ShellChromeButton.h"
#include "Shell/ShellLayoutHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using ShellDomain::ShellLayoutState;

ShellLayoutState threePanels()
{
    ShellLayoutState layout;
    layout.leftPanel = { true, 300 };
    layout.rightPanel = { true, 300 };
    layout.bottomPanel = { true, 220 };
    return layout;
}

// Panels with some children of their own, as real panels have.
QWidget* panel()
{
    auto* widget = new QWidget;
    widget->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(widget);
    for (int i = 0; i < 4; ++i)
        layout->addWidget(new QWidget);
    return widget;
}

void BM_LayoutHostDragStep(benchmark::State& state)
{
    const bool repaint = state.range(0) != 0;
    Shell::ShellLayoutHost host(panel(), panel(), panel(), panel());
    host.resize(1400, 900);
    host.setLayoutState(threePanels());
    host.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so every step moves the divider.
        host.dragLeftDivider((step++ % 40) - 20);
        if (repaint)
            host.repaint();
    }
    host.endDrag();
    state.SetLabel(repaint ? "draft + layout + repaint" : "draft + layout");
}
BENCHMARK(BM_LayoutHostDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PaintElevenChromeButtons(benchmark::State& state)
{
    const qreal ratio = static_cast<qreal>(state.range(0));
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(6);
    bool active = false;
    for (const Shell::ShellIcon icon : Shell::allShellIcons)
        layout->addWidget(new Shell::ShellChromeButton({ icon, Shell::rawValue(icon), true, active = !active }));
    row.adjustSize();
    QImage target(row.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    row.render(&target); // fills the icon cache
    for (auto _ : state) {
        target.fill(Qt::white);
        row.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(ratio > 1 ? "device pixel ratio 2" : "device pixel ratio 1");
}
BENCHMARK(BM_PaintElevenChromeButtons)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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
