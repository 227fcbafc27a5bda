// How fast a terminal font-size change reaches every open terminal: the size written to the
// settings, as the settings window does, until each of 20 terminals split over one workspace
// has been laid out at the new size and painted, and that paint flushed.
//
// Usage: KavrelloFontSizeBench [changes]   (default 40); run it under xvfb-run for an X11 window,
// or with QT_QPA_PLATFORM=offscreen.
#include "WindowBenchSupport.h"

#include "Kavrello/Focus/KavrelloFocusTarget.h"
#include "Settings/SettingsStore.h"
#include "Terminal/PasteTerminalView.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

using namespace WindowBench;
using TerminalDomain::TerminalSplitAxis;

// Splits `pane` and returns the new pane.
TerminalPaneID split(KavrelloStore& store, const TerminalPaneID& pane, TerminalSplitAxis axis)
{
    const auto panes = [&] { return store.workspaceStore().activeWorkspaceArea()->terminalLayout.panes; };
    const auto before = panes();
    store.perform(KavrelloCommand::FocusTarget { KavrelloFocusTarget::terminalPane(pane) });
    store.perform(KavrelloCommand::SplitTerminal { axis });
    const auto after = panes();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            return it.key();
    }
    std::fprintf(stderr, "a split made no pane\n");
    std::exit(1);
}

// Twenty panes: one split beside itself three times, then each of those four split four times
// (how the space divides is the split tree's own rule; the figure printed gives the smallest).
void splitIntoTwenty(KavrelloStore& store)
{
    const TerminalPaneID first = *store.workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    std::vector<TerminalPaneID> columns { first };
    for (int column = 1; column < 4; ++column)
        columns.push_back(split(store, first, TerminalSplitAxis::vertical));
    for (const TerminalPaneID& top : columns) {
        for (int row = 1; row < 5; ++row)
            split(store, top, TerminalSplitAxis::horizontal);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int changes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    // The settings the change is written to live in a folder of the bench's own, with the first-run
    // tour already done.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    (void)settings.setBool(QStringLiteral("tolva.onboarding.completed.v1"), true);
    (void)settings.setDouble(Settings::SettingsKeys::terminalFontSize.key(), 12);

    BenchWindow bench;
    KavrelloMainWindow* window = bench.window;
    window->resize(1600, 1000);
    waitForFirstFrame(window);
    KavrelloStore& store = window->rootView().context().store();
    splitIntoTwenty(store);

    const KavrelloWorkspaceArea* area = store.workspaceStore().activeWorkspaceArea();
    KavrelloWorkspaceAreaView* areaView = window->rootView().shellView().mainContent()->areaView(area->id);
    std::vector<Terminal::PasteTerminalView*> terminals;
    for (auto it = area->terminalLayout.panes.cbegin(); it != area->terminalLayout.panes.cend(); ++it) {
        KavrelloPaneLeaf* leaf = areaView->paneLeaf(it.key());
        if (leaf && leaf->terminalView() && leaf->terminalView()->isVisible())
            terminals.push_back(leaf->terminalView());
    }
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 1000; });
    QSize smallest(INT_MAX, INT_MAX);
    for (Terminal::PasteTerminalView* terminal : terminals)
        smallest = smallest.boundedTo(terminal->size());

    std::vector<double> times;
    std::vector<double> cpu;
    for (int change = 0; change < changes; ++change) {
        const double size = change % 2 == 0 ? 14 : 12;
        // Watching from before the change: a view may paint within it.
        FrameWatch watch({ terminals.begin(), terminals.end() }, true);
        QCoreApplication::instance()->installEventFilter(&watch);
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadCpuMilliseconds();
        (void)settings.setDouble(Settings::SettingsKeys::terminalFontSize.key(), size);
        waitFor([&] {
            watch.settle();
            return watch.moment.has_value() || millisecondsSince(start) > 10000;
        });
        QCoreApplication::instance()->removeEventFilter(&watch);
        if (!watch.moment) {
            std::fprintf(stderr, "change %d: %zu terminals not painted within 10 s\n", change, watch.unpainted());
            return 1;
        }
        const FrameMoment painted = *watch.moment;
        times.push_back(std::chrono::duration<double, std::milli>(painted.at - start).count());
        cpu.push_back(painted.threadCpuMilliseconds - startCpu);
        for (Terminal::PasteTerminalView* terminal : terminals) {
            if (terminal->terminalFont().pixelSize() != int(size)) {
                std::fprintf(stderr, "a terminal was painted at %d px, not %d\n", terminal->terminalFont().pixelSize(), int(size));
                return 1;
            }
        }
    }

    std::printf("platform %s, %zu terminals visible, each at least %d x %d px\n", qPrintable(QGuiApplication::platformName()),
        terminals.size(), smallest.width(), smallest.height());
    report("change", times);
    report("cpu", cpu);
    return terminals.size() == 20 ? 0 : 1;
}
