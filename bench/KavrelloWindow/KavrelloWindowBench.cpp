// How fast a main window comes up and switches workspaces.
//
// start: from the process's start to the first frame of a window with one pane, each run a fresh
// process (the pane runs `cat`, so no shell start-up is counted).
// switch: from a workspace switch to the next frame that shows the workspace switched to, between
// two workspaces of one pane each, many times in one window.
//
// Usage: KavrelloWindowBench [runs] [switches]   (default 15 and 200); run it under xvfb-run for an
// X11 window, or with QT_QPA_PLATFORM=offscreen.
#include "WindowBenchSupport.h"

#include <QElapsedTimer>

namespace {

using namespace WindowBench;

std::chrono::steady_clock::time_point processStart;

// One start, in this process: prints the milliseconds to the first frame.
int startOnce(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BenchWindow bench;
    const FrameMoment firstFrame = waitForFirstFrame(bench.window);
    std::printf("%.2f\n", std::chrono::duration<double, std::milli>(firstFrame.at - processStart).count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    processStart = std::chrono::steady_clock::now();
    if (argc > 1 && std::string(argv[1]) == "--start-once")
        return startOnce(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int switches = argc > 2 ? std::max(2, std::atoi(argv[2])) : 200;

    const std::vector<double> starts = column(runEachInAFreshProcess(argv[0], { QStringLiteral("--start-once") }, runs), 0);

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BenchWindow bench;
    KavrelloMainWindow* window = bench.window;
    window->resize(1280, 800);
    KavrelloStore& store = window->rootView().context().store();
    const QUuid first = *store.workspaceStore().activeWorkspaceAreaID();
    store.perform(KavrelloCommand::CreateWorkspaceArea {});
    const QUuid second = *store.workspaceStore().activeWorkspaceAreaID();
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 500; });

    KavrelloMainContent& content = *window->rootView().shellView().mainContent();
    std::vector<double> switchTimes;
    for (int step = 0; step < switches; ++step) {
        const QUuid target = step % 2 == 0 ? first : second;
        KavrelloWorkspaceAreaView* area = content.areaView(target);
        const auto pane = store.workspaceStore().workspaceArea(target)->terminalLayout.focusedPaneID;
        QWidget* view = area->paneLeaf(*pane)->terminalView();
        const auto start = std::chrono::steady_clock::now();
        store.perform(KavrelloCommand::FocusWorkspaceArea { target });
        const FrameMoment painted = waitForPaint({ view });
        switchTimes.push_back(std::chrono::duration<double, std::milli>(painted.at - start).count());
    }

    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    report("start", starts);
    report("switch", switchTimes);
    return 0;
}
