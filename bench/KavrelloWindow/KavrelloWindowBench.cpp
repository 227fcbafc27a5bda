// How fast a main window comes up and switches workspaces.
//
// start: from the process's start to the first frame of a window with one pane, each run a fresh
// process (the pane runs `cat`, so no shell start-up is counted).
// switch: from a workspace switch to the next frame that shows the workspace switched to, between
// two workspaces of one pane each, many times in one window.
//
// Usage: KavrelloWindowBench [runs] [switches]   (default 15 and 200); run it under xvfb-run for an
// X11 window, or with QT_QPA_PLATFORM=offscreen.
#include "Kavrello/KavrelloApplication.h"
#include "Kavrello/KavrelloMainWindow.h"
#include "Kavrello/KavrelloMainContent.h"
#include "Kavrello/KavrelloRootView.h"
#include "Kavrello/KavrelloShellView.h"
#include "Kavrello/KavrelloToolbar.h"
#include "Shell/ShellToolbarView.h"
#include "Kavrello/KavrelloWorkspaceAreaView.h"
#include "Kavrello/KavrelloPaneLeaf.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Kavrello;

std::chrono::steady_clock::time_point processStart;

// Records when a widget finished painting.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

KavrelloApplication::Options options(const QTemporaryDir& home, WindowSessionCoordinator& coordinator)
{
    KavrelloApplication::Options result;
    result.shell = Terminal::LoginShell::fromEnvironment({ "PATH=/usr/bin:/bin", "HOME=" + home.path().toStdString() },
        home.path().toStdString(), "bench")
                       .runningCommand("cat", "/bin/cat", {});
    result.sessions = &coordinator;
    result.configuration.workspaceRootURL = QUrl::fromLocalFile(home.path() + u'/');
    return result;
}

// The application with one window, in temporary folders, its pane running `cat`.
struct BenchWindow {
    QTemporaryDir home;
    QTemporaryDir sessions;
    WindowSessionCoordinator coordinator { { sessions.path(), true } };
    KavrelloApplication delegate { options(home, coordinator) };
    KavrelloMainWindow* window = delegate.openWindow();
};

void waitFor(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One start, in this process: prints the milliseconds to the first frame.
int startOnce(int argc, char** argv)
{
    // As tolva starts: every GL context in one share group.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BenchWindow bench;
    KavrelloMainWindow* window = bench.window;
    // The frame holds the toolbar's band and the pane's terminal.
    KavrelloStore& store = window->rootView().context().store();
    const KavrelloWorkspaceArea* area = store.workspaceStore().activeWorkspaceArea();
    QWidget* terminal = window->rootView().shellView().mainContent()->areaView(area->id)->paneLeaf(*area->terminalLayout.focusedPaneID)->terminalView();
    PaintWatch band;
    PaintWatch pane;
    window->rootView().shellView().toolbar()->band()->installEventFilter(&band);
    terminal->installEventFilter(&pane);
    waitFor([&] { return band.painted && pane.painted; });
    // The frame is out once the paint that filled it has been flushed.
    QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
    std::printf("%.2f\n", ms);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void report(const char* name, const std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("%-8s no figures\n", name);
        return;
    }
    std::printf("%-8s median %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu runs)\n", name, median(values),
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()), values.size());
}

} // namespace

int main(int argc, char** argv)
{
    processStart = std::chrono::steady_clock::now();
    if (argc > 1 && std::string(argv[1]) == "--start-once")
        return startOnce(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int switches = argc > 2 ? std::max(2, std::atoi(argv[2])) : 200;

    std::vector<double> starts;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), { QStringLiteral("--start-once") });
        child.waitForFinished(60000);
        bool ok = false;
        const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (ok)
            starts.push_back(ms);
    }

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        PaintWatch watch;
        view->installEventFilter(&watch);
        const auto start = std::chrono::steady_clock::now();
        store.perform(KavrelloCommand::FocusWorkspaceArea { target });
        waitFor([&] { return watch.painted; });
        QCoreApplication::processEvents();
        switchTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        view->removeEventFilter(&watch);
    }

    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    report("start", starts);
    report("switch", switchTimes);
    return 0;
}
