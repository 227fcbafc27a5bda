// From the split command to the new pane's first prompt on screen, for zsh and bash with empty
// start-up files: the wall time and the main thread's CPU time in the application.
//
//   xvfb-run -a build/bench/TerminalPanes/TerminalPaneStartBench [runs]

#include "Terminal/MarrowickView.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// This clock stands still while the thread sleeps, and leaves out other threads and the shell's
// own process.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The cursor's line shows something: the shell has printed its prompt.
bool promptShown(const Terminal::PasteTerminalView& view)
{
    const Marrowick::Terminal& terminal = view.getTerminal();
    const auto cursor = terminal.cursorPosition();
    // Turns the cursor's screen row into a buffer row: with a display offset of 120 and the cursor
    // on row 3, row 123 is read.
    const std::int64_t row = terminal.displayOffset() + cursor.y;
    return cursor.x > 0 && !QString::fromStdString(terminal.bufferText({ 0, row }, { terminal.cols(), row })).trimmed().isEmpty();
}

// Watches a view and its children for the first paint after the prompt arrived.
class PromptPaintWatch : public QObject {
public:
    // Qt sends a paint event to the widget painted, and a filter on a parent doesn't see its
    // children's events, so each existing descendant gets the filter too. The view and the loop
    // are kept by reference and must outlive the last event handled.
    PromptPaintWatch(Terminal::PasteTerminalView& view, QEventLoop& loop)
        : view_(view)
        , loop_(loop)
    {
        view.installEventFilter(this);
        for (QObject* child : view.findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool drawn = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // The GL view arrives when the view enters the window.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
        }
        // The text is read only for a paint, and no longer once drawn is set. The filter runs
        // before the widget handles the event, so the wall time ends as that paint begins.
        if (event->type() == QEvent::Paint && !drawn && promptShown(view_)) {
            drawn = true;
            loop_.quit();
        }
        // The base class returns false, which lets the event go on to the widget.
        return QObject::eventFilter(watched, event);
    }

private:
    Terminal::PasteTerminalView& view_;
    QEventLoop& loop_;
};

struct Sample {
    double wallMs;
    double mainThreadMs;
};

Sample splitOnce(QSplitter& splitter, Terminal::TerminalProcesses& processes, const QString& home, int index)
{
    // The index gives each run for a shell a pane ID of its own; 0 is the warm-up.
    const Terminal::TerminalPaneID pane(QStringLiteral("bench-%1").arg(index));
    QElapsedTimer wall;
    // Both clocks start before the configuration is built, so creating the view and adding it to
    // the splitter are counted.
    wall.start();
    const double cpuStart = threadCpuMs();

    Terminal::MarrowickView::Configuration configuration;
    configuration.id = pane;
    configuration.cwd = QUrl::fromLocalFile(home);
    configuration.isActive = true;
    auto* host = new Terminal::MarrowickView(configuration, nullptr, &processes);
    splitter.addWidget(host);
    // The loop sleeps between events: the main thread's time is the application's work only.
    QEventLoop loop;
    PromptPaintWatch watch(*host->terminalView(), loop);
    // Ends the wait after 10 s if no prompt is painted; that run still yields a sample, of about
    // 10,000 ms. With the loop as its context, the timer can't fire once the loop is gone.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A quit before exec has no effect on the loop, so a prompt drawn by then must skip the wait.
    if (!watch.drawn)
        loop.exec();
    // Taken before the host is deleted, which keeps the teardown out of both times.
    const Sample sample { double(wall.nsecsElapsed()) / 1e6, threadCpuMs() - cpuStart };
    delete host;
    processes.pruneTerminals({});
    return sample;
}

// The samples must not be empty, or size() - 1 would wrap around; main makes at least one run.
void report(const char* shell, std::vector<Sample> samples)
{
    // Sorts one field by itself, so the wall and main-thread figures may come from different runs.
    // The index is truncated: of 15 values the median is number 7 counted from 0, and p90 is
    // number 13, the second highest.
    const auto percentile = [&](double Sample::*field, double p) {
        std::vector<double> values;
        for (const Sample& sample : samples)
            values.push_back(sample.*field);
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
    };
    std::printf("%-5s split to first prompt drawn: median %.1f ms, p90 %.1f ms; main thread median %.1f ms, p90 %.1f ms (%zu runs)\n",
        shell, percentile(&Sample::wallMs, 0.5), percentile(&Sample::wallMs, 0.9), percentile(&Sample::mainThreadMs, 0.5),
        percentile(&Sample::mainThreadMs, 0.9), samples.size());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir home;
    // Opening for writing creates each file empty. With none of its files in the home folder, an
    // interactive zsh could start its new-user setup instead of going straight to a prompt.
    for (const char* file : { ".zshenv", ".zprofile", ".zshrc", ".zlogin", ".bash_profile", ".bashrc", ".profile" }) {
        QFile empty(home.filePath(QLatin1StringView(file)));
        empty.open(QIODevice::WriteOnly);
    }
    qputenv("HOME", home.path().toLocal8Bit());

    QMainWindow window;
    auto* splitter = new QSplitter(&window);
    window.setCentralWidget(splitter);
    window.resize(1200, 800);
    // Shown once, before the runs, so that the panes added to the splitter get paint events and
    // the window's own start isn't measured.
    window.show();

    for (const char* shellPath : { "/bin/zsh", "/bin/bash" }) {
        if (!QFile::exists(QLatin1StringView(shellPath))) {
            std::printf("%s is not installed: skipped\n", shellPath);
            continue;
        }
        Terminal::LoginShell shell = Terminal::LoginShell::fromEnvironment(
            { "PATH=/usr/bin:/bin", "HOME=" + home.path().toStdString(), "SHELL=" + std::string(shellPath) }, home.path().toStdString(),
            "bench");
        Terminal::TerminalProcesses processes(shell);
        // The first start pays for fonts and caches once; it is not counted.
        splitOnce(*splitter, processes, home.path(), 0);
        std::vector<Sample> samples;
        for (int run = 1; run <= runs; ++run)
            samples.push_back(splitOnce(*splitter, processes, home.path(), run));
        report(QFileInfo(QLatin1StringView(shellPath)).fileName().toLocal8Bit().constData(), samples);
    }
    return 0;
}
