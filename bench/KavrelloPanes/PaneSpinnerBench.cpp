// Sixteen pane headers whose commands run, each with its spinner, in one window: the main
// thread's CPU time per second of wall time (the target is under 2 % of a core), then the same
// with every spinner hidden (the shared timer stops: no wake-ups at all). Offscreen by default.
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Kavrello/Panes/Views/BrailleSpinnerClock.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the spinners' repaints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Sample {
    double cpuPercent;
    int paints;
};

Sample run(double seconds, PaintCounter& counter)
{
    // Settle first: the show and layout are not part of the steady state.
    idle(300);
    counter.paints = 0;
    const double cpuStart = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The event loop sleeps between events, as the application's does.
    idle(int(seconds * 1000));
    const double cpu = threadCpuSeconds() - cpuStart;
    return { 100.0 * cpu / (double(wall.elapsed()) / 1000.0), counter.paints };
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    QWidget window;
    window.resize(1600, 900);
    auto* grid = new QGridLayout(&window);
    PaintCounter counter;
    QList<Kavrello::ProcessHeaderView*> headers;
    for (int i = 0; i < 16; ++i) {
        auto* header = new Kavrello::ProcessHeaderView(&window);
        Kavrello::ProcessHeaderView::Inputs inputs;
        inputs.dto.paneID = QString::number(i);
        inputs.dto.title = QStringLiteral("cargo build --release");
        inputs.dto.status = TerminalProcessDomain::ActivityStatus::running;
        inputs.dto.isAgent = i % 2 == 0;
        inputs.dto.agentName = inputs.dto.isAgent ? std::optional<QString>(QStringLiteral("claude")) : std::nullopt;
        inputs.onChromeAction = [](const Kavrello::TerminalChromeAction&) { };
        header->setInputs(inputs);
        grid->addWidget(header, i / 4, i % 4);
        headers.append(header);
    }
    window.show();
    for (Kavrello::ProcessHeaderView* header : headers)
        header->spinner()->installEventFilter(&counter);

    const Sample visible = run(seconds, counter);
    std::printf("16 running spinners on screen: main thread %.3f %% of a core, %d spinner repaints in %.1f s (%.1f per second)\n",
        visible.cpuPercent, visible.paints, seconds, visible.paints / seconds);
    std::printf("  shared timer running: %s, spinners counted: %d\n", Kavrello::BrailleSpinnerClock::shared().isRunning() ? "yes" : "no",
        Kavrello::BrailleSpinnerClock::shared().visibleSpinnerCount());

    window.hide();
    const Sample hidden = run(seconds, counter);
    std::printf("every spinner hidden: main thread %.3f %% of a core, %d spinner repaints, shared timer running: %s\n", hidden.cpuPercent,
        hidden.paints, Kavrello::BrailleSpinnerClock::shared().isRunning() ? "yes" : "no");
    return 0;
}
