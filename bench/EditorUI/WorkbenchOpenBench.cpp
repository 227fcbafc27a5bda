// Opening bench/EditorEngine's 100 MB text in the window's editor store, as the window does it
// (offscreen, 1920x1080): from the open request to the first frame of the text, and what the
// main thread went through meanwhile and for two seconds after (tokens, folding and the rest of
// what an opening sets off), given as
//   request  the open request's own time (handled in an event, as a click is), and
//   event    the longest single event the main thread handled (what it was, for whom, and the
//            CPU time it used), and the one that used the most CPU time, and
//   stall    the longest a 5 ms timer waiting in the event loop was late,
// each beside the same for the event loop with nothing opening. Repeated `rounds` times (default
// 3), each in a new store.
// Usage: WorkbenchOpenBench [rounds] [lines] (lines: 2,200,000 by default, the 100 MB text)
#include "EventTimingApplication.h"
#include "WorkbenchBenchSupport.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/TextView/EditorTextView.h"

#include "EditorEngine/TextBuffer.h"
#include "FileSystemInfrastructure/TextFileReader.h"

#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include "Shell/ApplicationAppearance.h"

#include "EditorBenchCorpus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using BenchSupport::threadCpuMs;
using BenchSupport::TimingApplication;

// Runs the event loop for `ms`, with a 5 ms timer; how late its latest tick was.
class StallWatch {
public:
    StallWatch()
    {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(5);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest = std::max(longest, double(since_.nsecsElapsed()) / 1e6 - 5);
            since_.restart();
        });
    }
    void start()
    {
        longest = 0;
        since_.start();
        tick_.start();
    }
    void stop() { tick_.stop(); }
    double longest = 0;

private:
    QTimer tick_;
    QElapsedTimer since_;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Decodes the file as the editor does, in at most `parts` parts at once; wall and process CPU ms.
std::pair<double, double> decodeFile(const QByteArray& path, int parts)
{
    using EditorEngine::TextBuffer;
    timespec cpuStart {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    QElapsedTimer wall;
    wall.start();
    std::vector<std::unique_ptr<TextBuffer::Utf8Decoder>> decoders;
    FileSystemInfrastructure::TextFileReader::readInParts(
        path, parts, [&](int count) {
            for (int i = 0; i < count; ++i)
                decoders.push_back(std::make_unique<TextBuffer::Utf8Decoder>());
        },
        [&](int part, QByteArrayView bytes) { decoders[std::size_t(part)]->decode(bytes); });
    std::vector<TextBuffer> texts;
    for (const auto& decoder : decoders)
        texts.push_back(decoder->finish());
    const TextBuffer text = TextBuffer::Utf8Decoder::join(std::move(texts));
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    timespec cpuEnd {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    (void)text.lineCount();
    return { wallMs, double(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6 };
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    BenchSupport::prepareWorkbench();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("corpus.swift"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        writeEditorBenchCorpus(file, argc > 2 ? std::max(1, std::atoi(argv[2])) : 2'200'000);
    }

    // The decode alone, on one thread (as it was) and in parts, alternating.
    for (int round = 0; round < rounds; ++round) {
        for (const int parts : { 1, 4 }) {
            const auto [wallMs, cpuMs] = decodeFile(QFile::encodeName(path), parts);
            std::printf("decode   100 MB   in %d part%s   wall %6.1f ms   cpu %6.1f ms\n", parts, parts == 1 ? " " : "s", wallMs, cpuMs);
        }
    }

    StallWatch watch;
    for (int round = 0; round < rounds; ++round) {
        // The loop with nothing opening, for comparison.
        app.reset();
        watch.start();
        runFor(1000);
        watch.stop();
        const double idleEvent = app.longest;
        const double idleStall = watch.longest;

        Kavrello::KavrelloEditorStore store;
        const QUuid area = QUuid::createUuid();
        QWidget window;
        BenchSupport::showEditorArea(store, area, window, QSize(1920, 1080));
        QCoreApplication::processEvents();

        // Open to the first frame that paints the text.
        QElapsedTimer total;
        bool painted = false;
        double firstFrame = 0;
        double cpuToFrame = 0;
        struct PaintSpy final : QObject {
            std::function<void()> onPaint;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && onPaint)
                    QTimer::singleShot(0, this, [this] { if (onPaint) onPaint(); });
                return false;
            }
        } spy;
        QEventLoop waiting;
        const QUrl url = QUrl::fromLocalFile(path);
        QObject::connect(&store.workbench(area), &EditorWorkbench::EditorWorkbenchStore::documentStateChanged, &waiting, [&] {
            auto* view = window.findChild<EditorUI::EditorTextView*>();
            if (!view || !store.workbench(area).isLoaded(url))
                return;
            spy.onPaint = [&] {
                if (std::exchange(painted, true))
                    return;
                firstFrame = double(total.nsecsElapsed()) / 1e6;
                waiting.quit();
            };
            view->viewport()->installEventFilter(&spy);
        });
        app.reset();
        const double cpuStart = threadCpuMs();
        total.start();
        watch.start();
        // Handled in an event, as the window's click or key is.
        double openCallMs = 0;
        double openCallCpu = 0;
        QTimer::singleShot(0, &window, [&] {
            QElapsedTimer call;
            call.start();
            const double callCpuStart = threadCpuMs();
            store.openFileInActiveArea(url, std::nullopt, true);
            openCallMs = double(call.nsecsElapsed()) / 1e6;
            openCallCpu = threadCpuMs() - callCpuStart;
        });
        waiting.exec();
        cpuToFrame = threadCpuMs() - cpuStart;
        const double eventToFrame = app.longest;
        const double eventToFrameCpu = app.longestCpuOfIt;
        const QString eventToFrameWhat = app.longestWhat;
        const double cpuEventToFrame = app.longestCpu;
        const QString cpuEventToFrameWhat = app.longestCpuWhat;
        const double stallToFrame = watch.longest;
        // What the opening sets off after its first frame.
        app.reset();
        watch.longest = 0;
        runFor(2000);
        watch.stop();
        std::printf("open     %5.1f MB   first frame %7.1f ms (main thread cpu %6.1f ms)\n", double(QFileInfo(path).size()) / 1e6, firstFrame, cpuToFrame);
        std::printf("  the open request:    %6.1f ms (cpu %5.1f)\n", openCallMs, openCallCpu);
        std::printf("  to the first frame:  longest event %6.1f ms (cpu %5.1f, %s)   stall %6.1f ms   most cpu %5.1f ms (%s)\n", eventToFrame,
            eventToFrameCpu, qPrintable(eventToFrameWhat), stallToFrame, cpuEventToFrame, qPrintable(cpuEventToFrameWhat));
        std::printf("  two seconds after:   longest event %6.1f ms (cpu %5.1f, %s)   stall %6.1f ms   most cpu %5.1f ms (%s)\n", app.longest,
            app.longestCpuOfIt, qPrintable(app.longestWhat), watch.longest, app.longestCpu, qPrintable(app.longestCpuWhat));
        std::printf("  nothing opening:     longest event %6.1f ms   stall %6.1f ms\n", idleEvent, idleStall);
    }
    return 0;
}
