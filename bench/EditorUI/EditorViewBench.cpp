// Figures of the editor's text view, printed as percentiles of main-thread time:
//   key      a typed key (words, spaces, a Return every 40 keys) through the view, the coordinator and the surface's pass, to its
//            painted frame (the changed part of the window's backing store painted);
//   passes   the debounced work after a key: the decoration pass and the tokenization snapshot;
//   scroll   one frame of scrolling by three lines, against the same in a 1,000-line file;
//   open     a file read and decoded on a worker (its CPU time and the pages it touched first
//            beside), then coordinator, surface and first frame on the main thread; the longest the main thread, waiting in its event loop, could not
//            answer a timer while the worker ran, beside the same with nothing running;
//   growth   memory added by the shown file (resident, and its text's chunk store whole) against its UTF-16 size;
//   views    (mode "views") the editor content around the text: a scroll frame of text and gutter
//            together, the gutter snapshot rebuilt after a Return in a 1,000,000-line file, and the
//            references tree of 5,000 references in 100 files, each with a seven-line preview, and
//            a colouring pass of the compact editor's text in a 100,000-line file.
// Each figure is given twice: wall time, and the main thread's own CPU time (what the work costs
// when the machine is busy with other processes and wall time mostly measures waiting for a core).
// Usage: EditorViewBench [keys] [small|open|views|references|colouring]   (default 300 keys; "small" leaves the 100 MB
// text out, "open" measures only its opening, "views" only the editor content). EDITOR_VIEW_BENCH_STEPS=1 breaks the opening's main-thread
// part into steps and names the slow keys.
// Offscreen, 1920x1080.
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/BasicEditorReferencesTree.h"
#include "EditorUI/Views/BasicEditorTextSurface.h"

#include "EditorEngine/TextBuffer.h"
#include "EditorEngine/TextChunkStore.h"

#include "FileSystemInfrastructure/TextFileReader.h"

#include "EditorBenchCorpus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <sys/resource.h>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace EditorUI;
using namespace EditorEngine;

namespace {

// The engine bench's text: source-like lines, 2.2 million of them for about 100 MB.
QString writeCorpus(QTemporaryFile& file, int lines)
{
    file.open();
    writeEditorBenchCorpus(file, lines);
    file.flush();
    return file.fileName();
}

double statusMB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0;
}

// Memory held: resident pages, with the texts' chunk stores counted whole (whether or not their
// pages were read yet) instead of the part of them that is mapped in.
double residentMB()
{
    return statusMB("VmRSS:") - statusMB("RssShmem:") + double(TextChunkStore::liveBytes()) / (1024.0 * 1024.0);
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
};

Percentiles percentiles(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double p) { return samples[std::min(samples.size() - 1, std::size_t(p * double(samples.size())))]; };
    return { at(0.5), at(0.99), samples.back() };
}

void print(const char* what, const char* corpus, const Percentiles& p)
{
    std::printf("%-8s %-14s p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, corpus, p.p50, p.p99, p.max);
}

double elapsedMs(QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall and main-thread CPU time of one sample.
struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = threadCpuMs();
    Stopwatch() { wall.start(); }
    double wallMs() { return elapsedMs(wall); }
    double cpuMs() const { return threadCpuMs() - cpuStart; }
};

struct Samples {
    std::vector<double> wall, cpu;
    void add(Stopwatch& watch)
    {
        wall.push_back(watch.wallMs());
        cpu.push_back(watch.cpuMs());
    }
};

void print(const char* what, const char* corpus, const Samples& samples)
{
    print(what, corpus, percentiles(samples.wall));
    print("  cpu", "", percentiles(samples.cpu));
}

TextBuffer load(const QString& path)
{
    return *FileSystemInfrastructure::TextFileReader::decode<TextBuffer::Utf8Decoder>(QFile::encodeName(path));
}

struct Shown {
    std::unique_ptr<EditorCoordinator> coordinator;
    std::unique_ptr<EditorCoordinatorSurface> surface;
};

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

Shown show(const TextBuffer& buffer)
{
    // With EDITOR_VIEW_BENCH_STEPS set, each step's wall and CPU time and the pages it touched first.
    const bool steps = qEnvironmentVariableIsSet("EDITOR_VIEW_BENCH_STEPS");
    Stopwatch step;
    long faults = minorFaults();
    const auto report = [&](const char* what) {
        if (steps)
            std::printf("  %-12s %6.1f ms (cpu %5.1f ms, %ld page faults)\n", what, step.wallMs(), step.cpuMs(), minorFaults() - faults);
        step = Stopwatch();
        faults = minorFaults();
    };
    Shown shown;
    shown.coordinator = std::make_unique<EditorCoordinator>(buffer, EditorDomain::EditorDocumentDescriptor::file(QStringLiteral("/tmp/bench.swift")),
        EditorThemeMode::dark, true);
    report("coordinator");
    shown.surface = std::make_unique<EditorCoordinatorSurface>(shown.coordinator.get());
    report("surface");
    shown.surface->resize(1920, 1080);
    shown.surface->show();
    report("show");
    shown.surface->textView()->viewport()->repaint();
    report("first frame");
    return shown;
}

void benchKeysAndScroll(const char* name, const TextBuffer& buffer, int keys)
{
    Shown shown = show(buffer);
    EditorTextView* view = shown.surface->textView();
    const qint64 middle = view->document()->offset(buffer.lineCount() / 2, 5);
    view->setSelection(middle, middle, true);
    QCoreApplication::processEvents();

    Samples keyTimes;
    Samples returnTimes;
    Samples passTimes;
    for (int i = 0; i < keys; ++i) {
        // Words and spaces, a line break every 40 keys.
        const bool newline = i % 40 == 39;
        const bool space = i % 6 == 5;
        QKeyEvent press(QEvent::KeyPress, newline ? Qt::Key_Return : space ? Qt::Key_Space : Qt::Key_A + (i % 26), Qt::NoModifier,
            newline ? QStringLiteral("\r") : space ? QStringLiteral(" ") : QString(QChar(u'a' + i % 26)));
        Stopwatch timer;
        const qint64 built = view->renderedLineCount();
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::sendPostedEvents(); // the surface's pass
        QCoreApplication::sendPostedEvents(); // the frame: what changed is painted
        keyTimes.add(timer);
        if (newline) {
            returnTimes.wall.push_back(keyTimes.wall.back());
            returnTimes.cpu.push_back(keyTimes.cpu.back());
        }
        if (qEnvironmentVariableIsSet("EDITOR_VIEW_BENCH_STEPS") && keyTimes.wall.back() > 3)
            std::printf("slow key %d: %.1f ms (cpu %.1f), %lld rows built\n", i, keyTimes.wall.back(), keyTimes.cpu.back(),
                view->renderedLineCount() - built);
        if (i % 10 == 9) {
            // What the debounces run 60 and 90 ms later.
            Stopwatch pass;
            shown.coordinator->recomputeDecorations();
            const TextBuffer snapshot = view->document()->makeTextBuffer();
            (void)snapshot;
            QCoreApplication::sendPostedEvents();
            passTimes.add(pass);
        }
    }
    print("key", name, keyTimes);
    print("return", name, returnTimes);
    print("passes", name, passTimes);

    Samples scrollTimes;
    // Three lines a frame, 200 frames down from the top (within the 1,000-line text too) and back.
    view->scrollTo(QPointF(0, 0));
    QCoreApplication::sendPostedEvents();
    const double step = 3 * view->linesLayout().lineHeight;
    for (int i = 0; i < 400; ++i) {
        Stopwatch timer;
        view->scrollTo(QPointF(0, view->scrollOffset().y() + (i < 200 ? step : -step)));
        QCoreApplication::sendPostedEvents();
        scrollTimes.add(timer);
    }
    print("scroll", name, scrollTimes);
}

// The editor content at 1920x1080 scrolling three lines a frame, text and gutter painted.
void benchContentScroll(const char* name, const TextBuffer& buffer)
{
    EditorCoordinator coordinator(buffer, EditorDomain::EditorDocumentDescriptor::file(QStringLiteral("/tmp/bench.swift")), EditorThemeMode::dark, true);
    BasicEditorContent content(&coordinator, true);
    content.resize(1920, 1080);
    content.show();
    content.repaint();
    QCoreApplication::sendPostedEvents();
    EditorTextView* view = content.surface()->textView();
    const double step = 3 * view->linesLayout().lineHeight;
    const double start = double(buffer.lineCount() / 2) * view->linesLayout().lineHeight;
    view->scrollTo(QPointF(0, start));
    QCoreApplication::sendPostedEvents();
    Samples frames;
    for (int i = 0; i < 400; ++i) {
        Stopwatch timer;
        view->scrollTo(QPointF(0, view->scrollOffset().y() + (i < 200 ? step : -step)));
        QCoreApplication::sendPostedEvents();
        // Both painted now, whatever the view would have left for later.
        content.repaint();
        frames.add(timer);
    }
    print("content scroll", name, frames);
    if (content.gutterCache().buildCount() != 1)
        std::printf("  (the gutter snapshot was rebuilt %lld times while scrolling)\n", content.gutterCache().buildCount() - 1);
}

// The gutter snapshot of a 1,000,000-line file rebuilt after each Return.
// A coordinator over `count` lines made from a pattern ("%1" the line's index).
std::unique_ptr<EditorCoordinator> patternedDocument(int count, const QString& pattern, const QString& path, bool editable)
{
    QStringList lines;
    lines.reserve(count);
    for (int line = 0; line < count; ++line)
        lines.append(pattern.arg(line));
    return std::make_unique<EditorCoordinator>(lines.join(u'\n'), EditorDomain::EditorDocumentDescriptor::file(path), EditorThemeMode::dark, editable);
}

void benchGutterSnapshot()
{
    const auto document = patternedDocument(1'000'000, QStringLiteral("    let v%1 = f(%1)"), QStringLiteral("/tmp/bench.swift"), true);
    EditorCoordinator& coordinator = *document;
    BasicEditorGutterSnapshotCache cache;
    (void)cache.snapshot(coordinator);
    Samples builds;
    for (int i = 0; i < 30; ++i) {
        const qint64 at = coordinator.buffer().offset(EditorDomain::EditorPosition(500'000 + i, 1));
        coordinator.applyEdit(EditorDomain::Utf16Range(at, at), QStringLiteral("\n"), EditorDomain::EditorSelection(at + 1, 0));
        Stopwatch timer;
        (void)cache.snapshot(coordinator);
        builds.add(timer);
    }
    print("gutter snapshot", "1,000,000 lines", builds);
}

// One colouring pass of the compact editor's text around its viewport, each in a window not seen
// before (tokens not cached), in a 100,000-line TypeScript file.
void benchSurfaceColouring()
{
    const auto document
        = patternedDocument(100'000, QStringLiteral("    const value%1 = compute(\"text\", %1); // note"), QStringLiteral("/tmp/bench.ts"), false);
    EditorCoordinator& coordinator = *document;
    BasicEditorTextSurface surface;
    surface.resize(1200, 900);
    surface.show();
    BasicEditorTextSurface::Inputs inputs;
    inputs.coordinator = &coordinator;
    inputs.buffer = coordinator.buffer();
    inputs.theme = coordinator.theme();
    inputs.language = coordinator.document().language;
    inputs.contentRevision = coordinator.contentRevision();
    inputs.isEditable = false;
    surface.update(inputs);
    QCoreApplication::processEvents();
    Samples passes;
    for (int i = 1; i <= 40; ++i) {
        surface.verticalScrollBar()->setValue(i * 2'000);
        Stopwatch timer;
        surface.refreshVisibleAttributes();
        passes.add(timer);
    }
    print("colouring pass", "100,000 lines", passes);
}

void benchReferencesTree()
{
    EditorReferencesState state;
    for (int index = 0; index < 5'000; ++index) {
        EditorDomain::EditorReferenceLocation location;
        const QString path = QStringLiteral("/src/module%1/file%2.ts").arg(index % 7).arg(index % 100);
        location.document = EditorDomain::EditorDocumentDescriptor::file(path);
        const qint64 line = 10 + index;
        location.range = EditorDomain::EditorRange(EditorDomain::EditorPosition(line, 5), EditorDomain::EditorPosition(line, 9));
        location.uri = QUrl::fromLocalFile(path).toString();
        EditorReferencePreview preview;
        preview.locationID = location.id();
        for (qint64 each = line - 3; each <= line + 3; ++each)
            preview.lines.append({ each, each == line - 2 ? QStringLiteral("export function handler%1(x) {").arg(index / 3) : QStringLiteral("  call(x);"), each == line });
        state.previews.insert(location.id(), preview);
        state.locations.append(location);
    }
    Samples builds;
    for (int i = 0; i < 20; ++i) {
        Stopwatch timer;
        const BasicEditorReferencesTree tree(state);
        (void)tree.firstReferenceID();
        builds.add(timer);
    }
    print("references tree", "5,000", builds);
}

// The longest late tick, beyond its interval, of a 5 ms timer while the event loop waits for
// `done` (or for `waitMs` when none is given): how long the main thread could not answer.
double longestStall(const QFuture<TextBuffer>* done, int waitMs)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QElapsedTimer since;
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, elapsedMs(since) - 5);
        since.restart();
    });
    QFutureWatcher<TextBuffer> watcher;
    if (done) {
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(*done);
    } else {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    }
    since.start();
    tick.start();
    loop.exec();
    return std::max(0.0, longest);
}

void benchOpen(const QString& path)
{
    // What the machine's other work costs a waiting main thread, for comparison.
    const double idleStall = longestStall(nullptr, 2000);
    const double before = residentMB();
    // The worker decodes while the main thread waits in its event loop, answering a timer.
    QElapsedTimer total;
    total.start();
    double decodeCpu = 0;
    long decodeFaults = 0;
    const QFuture<TextBuffer> future = QtConcurrent::run([path, &decodeCpu, &decodeFaults] {
        const double start = threadCpuMs();
        const long faults = minorFaults();
        TextBuffer text = load(path);
        decodeCpu = threadCpuMs() - start;
        decodeFaults = minorFaults() - faults;
        return text;
    });
    const double waitingStall = longestStall(&future, 0);
    const double decoded = elapsedMs(total);
    Stopwatch mainThread;
    Shown shown = show(future.result());
    const double firstFrame = mainThread.wallMs();
    const double firstFrameCpu = mainThread.cpuMs();
    const double after = residentMB();
    const double utf16MB = double(shown.coordinator->buffer().utf16Length()) * 2 / 1e6;
    std::printf("open     100 MB         worker decode %7.1f ms (cpu %6.1f ms, %ld page faults)   main thread to first frame %7.1f ms (cpu %5.1f ms)   "
                "total %7.1f ms\n",
        decoded, decodeCpu, decodeFaults, firstFrame, firstFrameCpu, elapsedMs(total));
    std::printf("stall    100 MB         longest while decoding %6.1f ms   (waiting on nothing %6.1f ms)\n", waitingStall, idleStall);
    std::printf("growth   100 MB         %7.1f MB resident for %7.1f MB of UTF-16 (%.2fx)\n", after - before, utf16MB, (after - before) / utf16MB);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window around an editor has drawn text before a file opens in it: the font database is
    // loaded by then, and its one-time cost is no part of opening a file.
    (void)QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance(u'M');
    const int keys = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;

    QTemporaryFile big;
    QTemporaryFile hundredThousand;
    QTemporaryFile thousand;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (only == "references") {
        benchReferencesTree();
        return 0;
    }
    if (only == "colouring") {
        benchSurfaceColouring();
        return 0;
    }
    if (only == "views") {
        QTemporaryFile views;
        const QString path = writeCorpus(views, 2'200'000);
        benchContentScroll("100 MB", load(path));
        benchContentScroll("100,000 lines", load(writeCorpus(hundredThousand, 100'000)));
        benchGutterSnapshot();
        benchSurfaceColouring();
        benchReferencesTree();
        return 0;
    }
    if (only != "small") {
        const QString bigPath = writeCorpus(big, 2'200'000);
        benchOpen(bigPath);
        if (only == "open")
            return 0;
        benchKeysAndScroll("100 MB", load(bigPath), keys);
    }
    benchKeysAndScroll("100,000 lines", load(writeCorpus(hundredThousand, 100'000)), keys);
    benchKeysAndScroll("1,000 lines", load(writeCorpus(thousand, 1'000)), keys);
    return 0;
}
