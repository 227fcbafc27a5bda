// The diff views on the offscreen platform at 1920x1080:
//   side by side  a 20,000-line whole-file comparison with 200 hunks built, laid out and first
//                 painted in a window already on screen, on the main thread; then a scroll frame
//                 that moves and paints both sides
//   all changes   300 files, 100,000 rows: the buffer built off the main thread, then applied
// Each figure is wall time and the main thread's CPU time.
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "EditorDomain/MultibufferModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace EditorUI;
using EditorDomain::EditorComparisonDocument;
using EditorDomain::EditorComparisonLine;
using Kind = EditorDomain::EditorComparisonLineKind;

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = threadCpuMs();
    Stopwatch() { wall.start(); }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - cpuStart; }
};

void printOnce(const char* what, const Stopwatch& watch)
{
    std::printf("%-34s wall %8.2f ms   main-thread CPU %8.2f ms\n", what, watch.wallMs(), watch.cpuMs());
}

// A whole file of `lines` lines in `hunks` hunks, each hunk changing its middle line.
EditorComparisonDocument comparison(const QString& path, int lines, int hunks)
{
    EditorComparisonDocument document;
    document.id = path;
    document.title = path;
    document.right.documentID = EditorDomain::EditorDocumentID(path);
    QStringList oldText;
    QStringList newText;
    const int perHunk = lines / hunks;
    for (int h = 0; h < hunks; ++h) {
        EditorDomain::EditorComparisonHunk hunk;
        hunk.id = QString::number(h);
        const qint64 first = qint64(h) * perHunk + 1;
        hunk.oldRange = { first, first + perHunk - 1 };
        hunk.newRange = hunk.oldRange;
        for (qint64 line = first; line < first + perHunk; ++line) {
            const QString text = QStringLiteral("    let value%1 = compute(%1) + offset;").arg(line);
            if (line == first + perHunk / 2) {
                hunk.lines.push_back(EditorComparisonLine { {}, Kind::deletion, line, std::nullopt, text });
                hunk.lines.push_back(EditorComparisonLine { {}, Kind::insertion, std::nullopt, line, text + QStringLiteral(" // changed") });
                oldText << text;
                newText << text + QStringLiteral(" // changed");
            } else {
                hunk.lines.push_back(EditorComparisonLine { {}, Kind::context, line, line, text });
                oldText << text;
                newText << text;
            }
        }
        document.hunks.push_back(std::move(hunk));
    }
    document.left.text = oldText.join(u'\n');
    document.right.text = newText.join(u'\n');
    return document;
}

// Counts the paints of the text views, so a figure that claims a frame can show it had one.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (const auto* view = qobject_cast<EditorTextView*>(watched->parent()); view && view->viewport() == watched)
            ++paints;
        return false;
    }
};

void benchSideBySide()
{
    const EditorComparisonDocument document = comparison(QStringLiteral("/tmp/bench/large.swift"), 20'000, 200);
    // The diff appears in a window that is already on screen, as in the application: a window
    // shown here for the first time would be painted only when the platform exposes it, after the
    // figure was taken, and would time its own new backing store.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(1920, 1080);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 5'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    // Built, laid out and painted: the posted layout requests run, then the window paints at once.
    const auto open = [&document, &window, column] {
        auto view = std::make_unique<EditorDiffPaneView>(document, true, EditorEngine::EditorThemeMode::dark, std::nullopt, std::nullopt, 0, nullptr,
            std::nullopt);
        column->addWidget(view.get());
        view->show();
        QCoreApplication::sendPostedEvents();
        window.repaint();
        return view;
    };
    // The first view of a process also grows its heap (every page touched first faults); a later
    // one reuses it, as the running application does.
    Stopwatch first;
    auto shown = open();
    printOnce("side by side ready, first", first);
    const int firstPaints = std::exchange(counter.paints, 0);
    shown.reset();
    Stopwatch again;
    shown = open();
    printOnce("side by side ready (20,000 lines)", again);
    std::printf("%-34s first %d, later %d\n", "  text views painted", firstPaints, std::exchange(counter.paints, 0));
    EditorDiffPaneView& view = *shown;

    EditorTextView* right = view.rightEditor()->content()->surface()->textView();
    const double step = 3 * right->linesLayout().lineHeight;
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < 300; ++i) {
        Stopwatch frame;
        right->scrollTo(QPointF(0, right->scrollOffset().y() + (i < 150 ? step : -step)));
        QCoreApplication::sendPostedEvents();
        window.repaint();
        wall.push_back(frame.wallMs());
        cpu.push_back(frame.cpuMs());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-34s wall p50 %6.2f p99 %6.2f ms   CPU p50 %6.2f p99 %6.2f ms   (%d text view paints)\n", "scroll frame, both sides",
        wall[wall.size() / 2], wall[wall.size() * 99 / 100], cpu[cpu.size() / 2], cpu[cpu.size() * 99 / 100], counter.paints);
    qApp->removeEventFilter(&counter);
}

void benchAllChanges()
{
    std::vector<EditorComparisonDocument> documents;
    for (int file = 0; file < 300; ++file)
        documents.push_back(comparison(QStringLiteral("/tmp/bench/file%1.swift").arg(file), 333, 3));
    Stopwatch build;
    const auto model = EditorDomain::MultibufferBuilder::build(documents, false);
    std::printf("%-34s wall %8.2f ms   (%zu files, %lld lines, off the main thread)\n", "all changes built", build.wallMs(), model.excerpts.size(),
        qint64(model.text.count(u'\n') + 1));

    // The main thread's share: the load hands the build to a worker; the rest is the apply.
    MultibufferEditorModel editor({}, EditorEngine::EditorThemeMode::dark, std::nullopt, true, false, true, nullptr, std::nullopt);
    QElapsedTimer waited;
    waited.start();
    double mainCpu = 0;
    const double before = threadCpuMs();
    // The view hands its documents over shared, as here.
    editor.load(std::make_shared<const std::vector<EditorComparisonDocument>>(std::move(documents)));
    // Sleeps until the build's result is posted: processEvents with a time limit would spin and
    // count its own polling as the main thread's work.
    while (editor.buildCount() == 0 && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    mainCpu = threadCpuMs() - before;
    std::printf("%-34s main-thread CPU %8.2f ms (load to applied)\n", "all changes applied", mainCpu);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchSideBySide();
    benchAllChanges();
    return 0;
}
