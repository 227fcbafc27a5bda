// What an idle, focused terminal pane costs: event-loop wake-ups per second, paints per second
// and CPU time as a share of one core, with a blinking caret and with a steady one, and with the
// window unfocused. The pane shows a full 80 x 25 screen of text and does nothing else.
//
// Usage: TerminalCaretIdleBench [seconds per case]   (default 5; offscreen platform unless
// QT_QPA_PLATFORM says otherwise)
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/TerminalView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Marrowick;

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts paint events that reach the view and its caret.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long paints = 0;
};

struct Figures {
    double wakeupsPerSecond;
    double paintsPerSecond;
    double corePercent;
};

// Runs the event loop, blocking as an idle application does, for a while.
void runEventLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

Figures measure(double seconds, long& wakeups, PaintCounter& counter)
{
    // Settle first: start-up work and the first paints are not idle cost.
    runEventLoop(0.5);
    wakeups = 0;
    counter.paints = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoop(seconds);
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    return Figures { static_cast<double>(wakeups) / elapsed, static_cast<double>(counter.paints) / elapsed,
        100 * (cpuSeconds() - cpuBefore) / elapsed };
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    TerminalView view(QRect(0, 0, 80 * 8 + 15, 25 * 17));
    std::string screen;
    for (int row = 0; row < 24; ++row)
        screen += "\x1b[3" + std::to_string(row % 8) + "mline " + std::to_string(row) + " of an idle pane, nothing moves\r\n";
    screen += "\x1b[0m$ ";
    view.feed(screen);
    view.show();
    view.activateWindow();
    view.setFocus();

    long wakeups = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&wakeups] { ++wakeups; });
    PaintCounter counter;
    view.installEventFilter(&counter);
    view.caretView()->installEventFilter(&counter);

    std::printf("%-30s %12s %12s %10s\n", "idle pane", "wake-ups/s", "paints/s", "% core");
    const auto report = [&](const char* name) {
        const Figures figures = measure(seconds, wakeups, counter);
        std::printf("%-30s %12.1f %12.1f %10.3f\n", name, figures.wakeupsPerSecond, figures.paintsPerSecond,
            figures.corePercent);
        std::fflush(stdout);
    };

    view.cursorStyleChanged(view.getTerminal(), CursorStyle::blinkBlock);
    report("focused, blinking block");
    view.cursorStyleChanged(view.getTerminal(), CursorStyle::steadyBlock);
    report("focused, steady block");
    view.cursorStyleChanged(view.getTerminal(), CursorStyle::blinkBlock);
    view.clearFocus();
    report("unfocused, blinking style");
    return 0;
}
