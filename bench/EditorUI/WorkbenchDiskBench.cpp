// Saving and outside rewrites in the window's editor store, shown in an editor view (offscreen,
// 1400x860), as the application does them (its save handler and file watcher):
//   save     a 10 MB file saved after an edit: the main thread's time in the save call (wall
//            and thread CPU), then until the tab is clean again (the write answered), and for a
//            while after, when the watcher reports the write itself and it is told apart as
//            ours; for each, the main thread's CPU and the longest single event it handled.
//   rewrite  another program rewrites the open file (no unsaved edits): from the watcher's
//            debounce firing to the editor's text replaced and to the first frame painted after
//            it. The debounce instant is taken from a second watcher with the same debounce on
//            the same file (the store's own is private), so it is good to about a millisecond.
// Each figure is the median of `rounds` (default 7); sizes 2,000 and 100,000 lines, and 10 MB.
// Usage: WorkbenchDiskBench [rounds] [lines…]   (WORKBENCH_BENCH_ROUNDS=1: each round on stderr)
#include "EventTimingApplication.h"
#include "WorkbenchBenchSupport.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "FileSystemInfrastructure/FileChangeWatcher.h"
#include "Settings/SettingsStore.h"

#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include "EditorBenchCorpus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

namespace {

using BenchSupport::threadCpuMs;
using BenchSupport::TimingApplication;

TimingApplication* timing = nullptr;

// The process's one monotonic clock, read on any thread.
QElapsedTimer clock_;
double nowMs() { return double(clock_.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, int timeoutMs = 20'000)
{
    // Sleeps while nothing happens (the main thread's CPU is measured across this); the timer
    // only wakes it to give up.
    QTimer wake;
    wake.start(50);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QByteArray corpus(int lines)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("c")));
    file.open(QIODevice::ReadWrite);
    writeEditorBenchCorpus(file, lines);
    file.seek(0);
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Reports a paint of a widget on the next turn, once the frame is drawn.
struct PaintSpy final : QObject {
    std::function<void()> onPaint;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && onPaint)
            QTimer::singleShot(0, this, [this] { if (onPaint) onPaint(); });
        return false;
    }
};

struct Harness {
    Harness(const QString& folder, const QString& path)
        : settings(folder + QStringLiteral("/settings.json"))
        , store([&] {
            Kavrello::KavrelloEditorStore::Options options;
            options.settings = &settings;
            return options;
        }())
        , url(QUrl::fromLocalFile(path))
    {
        BenchSupport::showEditorArea(store, area, window, QSize(1400, 860));
        store.openFileInActiveArea(url, std::nullopt, true);
        runUntil([&] { return workbench().isLoaded(url) && window.findChild<EditorUI::EditorTextView*>(); });
        // Tokens, folding and the rest of what an opening sets off.
        runFor(1500);
        window.findChild<EditorUI::EditorTextView*>()->viewport()->installEventFilter(&spy);
    }
    EditorWorkbench::EditorWorkbenchStore& workbench() { return store.workbench(area); }
    EditorUI::EditorCoordinator& editor() { return *workbench().existingCoordinator(url); }

    Settings::SettingsStore settings;
    Kavrello::KavrelloEditorStore store;
    const QUuid area = QUuid::createUuid();
    QWidget window;
    QUrl url;
    PaintSpy spy;
};

void benchSave(const QString& folder, int rounds)
{
    const QString path = folder + QStringLiteral("/saved.swift");
    writeFile(path, corpus(220'000));
    Harness harness(folder, path);
    std::vector<double> callWall, callCpu, cleanWall, cleanCpu, cleanEvent, publishEvent, echoCpu, echoEvent, echoEventCpu, idleCpu;
    // The event in which the tab turns clean: the write's answer handled and published.
    QObject::connect(&harness.workbench(), &EditorWorkbench::EditorWorkbenchStore::windowStateChanged, [&] {
        if (harness.workbench().activeTab() && !harness.workbench().activeTab()->isDirtySnapshot)
            timing->marked = true;
    });
    for (int round = 0; round < rounds; ++round) {
        EditorUI::EditorCoordinator& editor = harness.editor();
        const qint64 at = editor.buffer().utf16Length();
        editor.applyEdit({ at, 0 }, QStringLiteral("x"), EditorDomain::EditorSelection(at + 1, 0));
        const double idle0 = threadCpuMs();
        runFor(300);
        idleCpu.push_back((threadCpuMs() - idle0) / 3);

        timing->longest = 0;
        timing->longestCpu = 0;
        timing->markedEvent = -1;
        const double cpu0 = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        harness.workbench().saveActiveDocument();
        callWall.push_back(double(wall.nsecsElapsed()) / 1e6);
        callCpu.push_back(threadCpuMs() - cpu0);
        if (qEnvironmentVariableIsSet("WORKBENCH_BENCH_ROUNDS"))
            std::fprintf(stderr, "  save %d: call wall %.3f ms, cpu %.3f ms\n", round, callWall.back(), callCpu.back());
        const bool clean = runUntil([&] { return !harness.workbench().activeTab()->isDirtySnapshot && harness.workbench().savesInFlight() == 0; });
        cleanWall.push_back(double(wall.nsecsElapsed()) / 1e6);
        cleanCpu.push_back(threadCpuMs() - cpu0);
        cleanEvent.push_back(timing->longest);
        publishEvent.push_back(timing->markedEvent);
        if (!clean)
            std::printf("  the tab did not turn clean\n");

        // The watcher's report of the write itself (150 ms debounce) and its re-read.
        timing->longest = 0;
        timing->longestCpu = 0;
        const double cpu1 = threadCpuMs();
        runFor(600);
        echoCpu.push_back(threadCpuMs() - cpu1);
        echoEvent.push_back(timing->longest);
        echoEventCpu.push_back(timing->longestCpu);
        if (qEnvironmentVariableIsSet("WORKBENCH_BENCH_ROUNDS"))
            std::fprintf(stderr, "  save %d: echo's longest event %.2f ms (%s), most cpu in one event %.2f ms\n", round, timing->longest,
                qPrintable(timing->longestWhat), timing->longestCpu);
        if (!harness.workbench().externalChangedURLs().isEmpty() || harness.workbench().activeTab()->isDirtySnapshot)
            std::printf("  our own write was taken for another program's\n");
    }
    std::printf("save 10 MB (%d rounds, medians)\n", rounds);
    std::printf("  save call         wall %7.3f ms   main-thread cpu %7.3f ms (max %.3f ms)\n", median(callWall), median(callCpu),
        *std::max_element(callCpu.begin(), callCpu.end()));
    std::printf("  call to clean tab wall %7.3f ms   main-thread cpu %7.3f ms   longest event %7.3f ms\n", median(cleanWall), median(cleanCpu),
        median(cleanEvent));
    std::printf("  the event publishing the clean tab                    %7.3f ms\n", median(publishEvent));
    std::printf("  (the loop at rest, per 100 ms:                         main-thread cpu %7.3f ms)\n", median(idleCpu));
    std::printf("  echo of the write (600 ms)         main-thread cpu %7.3f ms   longest event %7.3f ms (its cpu at most %.3f ms)\n",
        median(echoCpu), median(echoEvent), median(echoEventCpu));
}

void benchRewrite(const QString& folder, int lines, int rounds)
{
    const QString path = folder + QStringLiteral("/rewritten%1.swift").arg(lines);
    const QByteArray base = corpus(lines);
    writeFile(path, base);
    Harness harness(folder, path);

    std::atomic<double> debounced { -1 };
    FileSystemInfrastructure::FileChangeWatcher twin(150);
    std::atomic<int> busyWorkers { 0 };
    twin.setOnChange([&](const QUrl&) {
        debounced = nowMs();
        busyWorkers = QThreadPool::globalInstance()->activeThreadCount();
    });
    twin.watch(harness.url);
    twin.synchronize();

    std::vector<double> toText, toFrame, cpu, event;
    for (int round = 0; round < rounds; ++round) {
        // A new line count tells each rewrite's text apart.
        QByteArray next = base;
        for (int extra = 0; extra <= round; ++extra)
            next += "// rewritten\n";
        const qint64 expectedLines = EditorEngine::TextBuffer(QString::fromUtf8(next)).lineCount();
        debounced = -1;
        double textAt = -1;
        double frameAt = -1;
        const QMetaObject::Connection changed = QObject::connect(&harness.editor(), &EditorUI::EditorCoordinator::changed, [&] {
            if (textAt < 0 && harness.editor().buffer().lineCount() == expectedLines)
                textAt = nowMs();
        });
        harness.spy.onPaint = [&] {
            if (textAt >= 0 && frameAt < 0)
                frameAt = nowMs();
        };
        timing->longest = 0;
        timing->longestCpu = 0;
        std::thread writer([&] { writeFile(path, next); });
        writer.join();
        const double cpu0 = threadCpuMs();
        const bool shown = runUntil([&] { return frameAt >= 0 && debounced >= 0; });
        cpu.push_back(threadCpuMs() - cpu0);
        event.push_back(timing->longest);
        QObject::disconnect(changed);
        harness.spy.onPaint = nullptr;
        if (!shown) {
            std::printf("  rewrite %d of %d lines not shown\n", round, lines);
            continue;
        }
        toText.push_back(textAt - debounced);
        toFrame.push_back(frameAt - debounced);
        if (qEnvironmentVariableIsSet("WORKBENCH_BENCH_ROUNDS"))
            std::fprintf(stderr, "  round %d: to text %.2f ms, to frame %.2f ms (busy shared workers at the debounce: %d of %d; longest event %.2f ms, %s)\n",
                round, toText.back(), toFrame.back(), busyWorkers.load(), QThreadPool::globalInstance()->maxThreadCount(), timing->longest,
                qPrintable(timing->longestWhat));
        runFor(400);
    }
    std::printf("rewrite %7d lines, %6.1f MB (%d rounds, medians; max in brackets)\n", lines, double(base.size()) / 1e6, rounds);
    std::printf("  debounce to text  %7.2f ms (%7.2f)\n", median(toText), toText.empty() ? 0 : *std::max_element(toText.begin(), toText.end()));
    std::printf("  debounce to frame %7.2f ms (%7.2f)   main-thread cpu %7.2f ms   longest event %7.2f ms\n", median(toFrame),
        toFrame.empty() ? 0 : *std::max_element(toFrame.begin(), toFrame.end()), median(cpu), median(event));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    timing = &app;
    clock_.start();
    EditorSyntaxTreeSitter::registerTreeSitterProvider();
    (void)QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance(u'M');
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir folder;
    std::vector<int> sizes;
    for (int index = 2; index < argc; ++index)
        sizes.push_back(std::max(1, std::atoi(argv[index])));
    if (sizes.empty()) {
        benchSave(folder.path(), rounds);
        sizes = { 2'000, 100'000, 220'000 };
    }
    for (const int lines : sizes)
        benchRewrite(folder.path(), lines, rounds);
    return 0;
}
