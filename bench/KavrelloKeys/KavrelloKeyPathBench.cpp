// What one key press costs on its way through a window's key path, and what focus moves cost.
#include "Kavrello/Focus/KavrelloFocusNavigationMap.h"
#include "Kavrello/Keys/KavrelloKeyboardLayout.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHub.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace Kavrello {
namespace {

using TerminalDomain::TerminalLayoutNode;
using TerminalDomain::TerminalSplitAxis;

// A window whose focus is in a terminal pane, registered with its own hub.
struct Window {
    std::shared_ptr<KavrelloFocusCoordinator> coordinator = std::make_shared<KavrelloFocusCoordinator>();
    std::shared_ptr<KavrelloCommandBus> bus = KavrelloCommandBus::create();
    std::shared_ptr<KavrelloKeyBindingExecutor> executor
        = std::make_shared<KavrelloKeyBindingExecutor>(std::weak_ptr<KavrelloStoreInterface>(), coordinator.get(),
            std::weak_ptr<KavrelloWorkspacePanelModelInterface>(), bus, nullptr);
    std::shared_ptr<KavrelloKeyboardShortcutHandler> handler
        = std::make_shared<KavrelloKeyboardShortcutHandler>(executor, bus, nullptr, nullptr);
    KavrelloKeyboardShortcutHub hub { &KavrelloKeyboardLayout::shared() };
    QWidget widget;

    Window()
    {
        auto* focus = new QWidget;
        focus->setFocusPolicy(Qt::StrongFocus);
        (new QVBoxLayout(&widget))->addWidget(focus);
        widget.show();
        QApplication::setActiveWindow(&widget);
        focus->setFocus();
        hub.registerHandler(handler)->setWindow(&widget);
        coordinator->requestFocus(KavrelloFocusTarget::terminalPane(TerminalDomain::TerminalPaneID("A")));
    }
};

// Ctrl+R in a terminal: the shell's reverse search. The hub normalises it, the handler runs its
// steps and the table finds nothing; the press goes on.
void unboundTerminalPressThroughTheHub(benchmark::State& state)
{
    Window window;
    QWindow* handle = window.widget.windowHandle();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier, 27, 0, 0, QStringLiteral("\x12"));
    const KavrelloKeyNormalizer normalizer(&KavrelloKeyboardLayout::shared());
    for (auto _ : state) {
        const bool swallowed = window.hub.route(handle, event, normalizer.normalize(event));
        benchmark::DoNotOptimize(swallowed);
    }
}
BENCHMARK(unboundTerminalPressThroughTheHub);

// Ctrl+Shift+P in a terminal, up to its dispatch being posted on the window's bus.
void boundPressToItsPostedDispatch(benchmark::State& state)
{
    Window window;
    QWindow* handle = window.widget.windowHandle();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, 33, 0, 0, QStringLiteral("P"));
    const KavrelloKeyNormalizer normalizer(&KavrelloKeyboardLayout::shared());
    std::int64_t posted = 0;
    for (auto _ : state) {
        const bool swallowed = window.hub.route(handle, event, normalizer.normalize(event));
        benchmark::DoNotOptimize(swallowed);
        if (++posted % 1024 == 0) {
            state.PauseTiming();
            QCoreApplication::sendPostedEvents();
            state.ResumeTiming();
        }
    }
    QCoreApplication::sendPostedEvents();
}
BENCHMARK(boundPressToItsPostedDispatch);

// A command through a bus whose first handler declines and second takes it, up to its result.
void dispatchThroughTwoHandlers(benchmark::State& state)
{
    auto bus = KavrelloCommandBus::create();
    bus->registerHandler([](const KavrelloCommand&) { return AppMessaging::AppCommandHandlingResult::unhandled; });
    bus->registerHandler([](const KavrelloCommand&) { return AppMessaging::AppCommandHandlingResult::handled; });
    const KavrelloCommand command = KavrelloCommand::SaveActiveDocument {};
    for (auto _ : state) {
        QFuture<AppMessaging::AppCommandDispatchResult> result = bus->dispatch(command);
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(result.result());
    }
}
BENCHMARK(dispatchThroughTwoHandlers);

TerminalLayoutNode balancedTree(int& next, int leaves, TerminalSplitAxis axis)
{
    if (leaves == 1)
        return TerminalLayoutNode::pane(TerminalDomain::TerminalPaneID(QStringLiteral("P%1").arg(next++)));
    const TerminalSplitAxis other = axis == TerminalSplitAxis::vertical ? TerminalSplitAxis::horizontal : TerminalSplitAxis::vertical;
    TerminalLayoutNode leading = balancedTree(next, leaves / 2, other);
    TerminalLayoutNode trailing = balancedTree(next, leaves - leaves / 2, other);
    return TerminalLayoutNode::split(axis, std::move(leading), std::move(trailing));
}

// The application store rebuilds the map before every directional move.
void mapOfSixteenPanesAndAMove(benchmark::State& state)
{
    int next = 0;
    const std::optional<TerminalLayoutNode> root = balancedTree(next, 16, TerminalSplitAxis::vertical);
    ShellDomain::ShellLayoutState shell;
    shell.leftPanel.isVisible = true;
    shell.rightPanel.isVisible = true;
    const auto from = KavrelloFocusTarget::terminalPane(TerminalDomain::TerminalPaneID("P5"));
    for (auto _ : state) {
        const KavrelloFocusNavigationMap map { KavrelloFocusNavigationMap::buildPages(root, shell, true) };
        benchmark::DoNotOptimize(map.target(from, KavrelloFocusDirection::right));
    }
}
BENCHMARK(mapOfSixteenPanesAndAMove);

} // namespace
} // namespace Kavrello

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
