#pragma once

// What the window benches share: a main window's application in temporary folders, its panes
// running `cat` (spawned like a shell, with no start-up of its own), the wait for a window's
// first frame, runs in fresh processes, and the figures.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/KavrelloToolbar.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "Shell/ShellToolbarView.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace WindowBench {

using namespace Kavrello;

inline KavrelloApplication::Options options(const QTemporaryDir& home, WindowSessionCoordinator& coordinator)
{
    KavrelloApplication::Options result;
    result.shell = Terminal::LoginShell::fromEnvironment({ "PATH=/usr/bin:/bin", "HOME=" + home.path().toStdString() },
        home.path().toStdString(), "bench")
                       .runningCommand("cat", "/bin/cat", {});
    result.sessions = &coordinator;
    result.configuration.workspaceRootURL = QUrl::fromLocalFile(home.path() + u'/');
    // Measured is the window's own content, never the first-run tour.
    result.firstRunTour = false;
    return result;
}

// The application with one window, in temporary folders, its panes running `cat`. By default the
// session folder is a fresh one and nothing is read or written there; given a folder, the window
// restores what it holds.
struct BenchWindow {
    explicit BenchWindow(std::optional<QString> sessionFolder = std::nullopt)
        : coordinator({ sessionFolder.value_or(sessions.path()), !sessionFolder })
    {
    }
    ~BenchWindow()
    {
        // Closing at the end is no user's close: the saved window stays for the next run.
        coordinator.isQuitting = true;
    }

    QTemporaryDir home;
    QTemporaryDir sessions;
    WindowSessionCoordinator coordinator;
    KavrelloApplication delegate { options(home, coordinator) };
    KavrelloMainWindow* window = delegate.openWindow();
};

// Turns the event loop as the application's own loop does, sleeping while nothing is pending
// (the timed overload of processEvents never sleeps, and its spinning was counted as the
// application's main-thread time), and checks after every turn; a timer wakes it should nothing
// else.
inline void waitFor(const std::function<bool()>& condition)
{
    QTimer wake;
    wake.start(50);
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::EventLoopExec);
}

inline double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// When the window's first frame was out, and the main thread's CPU time then.
struct FrameMoment {
    std::chrono::steady_clock::time_point at;
    double threadCpuMilliseconds = 0;
};

// Sees every event of the application: once each of the widgets has painted, the next event the
// loop dispatches marks the end of that paint, which flushes the frame before it returns. Waiting
// for the loop's turn to end instead would count whatever else that turn runs (the hidden
// workspaces' start-up, for one).
// With `childrenPaintForThem`, a widget counts as painted when it or a child of it paints: with a
// GL surface the surface child draws a terminal's frame and the view itself need not.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(std::vector<QObject*> widgets, bool childrenPaintForThem = false)
        : unpainted_(std::move(widgets))
        , childrenPaintForThem_(childrenPaintForThem)
    {
    }
    std::optional<FrameMoment> moment;
    void settle()
    {
        if (unpainted_.empty() && !moment)
            moment = FrameMoment { std::chrono::steady_clock::now(), threadCpuMilliseconds() };
    }
    size_t unpainted() const { return unpainted_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            for (QObject* object = watched; object; object = childrenPaintForThem_ ? object->parent() : nullptr)
                std::erase(unpainted_, object);
            break;
        case QEvent::MetaCall:
        case QEvent::Timer:
        case QEvent::SockAct:
        case QEvent::Expose:
        case QEvent::UpdateRequest:
        case QEvent::LayoutRequest:
        case QEvent::DeferredDelete:
            settle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::vector<QObject*> unpainted_;
    bool childrenPaintForThem_ = false;
};

// Turns the event loop until each of the widgets has painted and that paint has been flushed.
inline FrameMoment waitForPaint(std::vector<QObject*> widgets)
{
    FrameWatch watch(std::move(widgets));
    QCoreApplication::instance()->installEventFilter(&watch);
    waitFor([&] {
        watch.settle();
        return watch.moment.has_value();
    });
    QCoreApplication::instance()->removeEventFilter(&watch);
    return *watch.moment;
}

// Until the window's first frame is out: its toolbar band and the active workspace's focused
// terminal painted, and that paint flushed.
inline FrameMoment waitForFirstFrame(KavrelloMainWindow* window)
{
    KavrelloStore& store = window->rootView().context().store();
    const KavrelloWorkspaceArea* area = store.workspaceStore().activeWorkspaceArea();
    QWidget* terminal = window->rootView().shellView().mainContent()->areaView(area->id)->paneLeaf(*area->terminalLayout.focusedPaneID)->terminalView();
    return waitForPaint({ window->rootView().shellView().toolbar()->band(), terminal });
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs this program `runs` times with `arguments`, each a fresh process; each run prints its
// figures as numbers on one line, and a run that prints none is left out. `beforeEach` runs
// before every start.
inline std::vector<std::vector<double>> runEachInAFreshProcess(const char* program, const QStringList& arguments, int runs,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), const std::function<void()>& beforeEach = {})
{
    std::vector<std::vector<double>> figures;
    for (int run = 0; run < runs; ++run) {
        if (beforeEach)
            beforeEach();
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QString::fromLocal8Bit(program), arguments);
        child.waitForFinished(60000);
        std::vector<double> line;
        for (const QString& word : QString::fromUtf8(child.readAllStandardOutput()).simplified().split(u' ', Qt::SkipEmptyParts)) {
            bool ok = false;
            const double value = word.toDouble(&ok);
            if (ok)
                line.push_back(value);
        }
        if (!line.empty())
            figures.push_back(std::move(line));
    }
    return figures;
}

// The `index`-th figure of every run.
inline std::vector<double> column(const std::vector<std::vector<double>>& runs, size_t index)
{
    std::vector<double> values;
    for (const std::vector<double>& run : runs) {
        if (index < run.size())
            values.push_back(run[index]);
    }
    return values;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline void report(const char* name, const std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("%-8s no figures\n", name);
        return;
    }
    std::printf("%-8s median %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu runs)\n", name, median(values),
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()), values.size());
}

} // namespace WindowBench
