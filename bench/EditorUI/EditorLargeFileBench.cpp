// Big files in the window's editor store (offscreen, 1400x900), as a user meets them:
//   memory   the process's resident memory before opening a 5 MB one-line script (minified), with
//            it open (after End and its colouring settled), and after its tab is closed; and a
//            key typed at the end of that line to the frame that paints it;
//   find     in a 60 MB text of 926,734 lines, each key typed in the find field to the frame that
//            shows it in the field (key-to-frame), and from the key to the counter showing the
//            count of the query so far (key-to-count), with the longest main-thread event while
//            typing.
// Usage: EditorLargeFileBench [memory|find|all] [rounds]   (all by default, 1 round)
#include "EventTimingApplication.h"
#include "WorkbenchBenchSupport.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorFindBar.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include "Shell/ApplicationAppearance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using BenchSupport::TimingApplication;

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A minified script: short functions with no line break, about `bytes` long.
void writeMinifiedScript(const QString& path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "function f" + QByteArray::number(i) + "(a,b){var c=a+b*" + QByteArray::number(i % 97) + ";if(c>" + QByteArray::number(i % 1000)
            + "){return \"s" + QByteArray::number(i) + "\"+c}else{return [a,b,c].map(function(x){return x*2})}};";
    file.write(text);
}

void writeLines(const QString& path, int lines)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (int line = 0; line < lines; ++line) {
        chunk += "The quick brown fox jumps over the lazy dog " + QByteArray::number(line % 10) + ", line " + QByteArray::number(line) + " of the file\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

struct Window {
    Kavrello::KavrelloEditorStore store;
    QUuid area = QUuid::createUuid();
    QWidget widget;

    Window()
    {
        BenchSupport::showEditorArea(store, area, widget, QSize(1400, 900));
        QCoreApplication::processEvents();
    }
    EditorWorkbench::EditorWorkbenchStore& workbench() { return store.workbench(area); }
    EditorUI::EditorCoordinator* open(const QString& path)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        store.openFileInActiveArea(url, std::nullopt, true);
        if (!runUntil([&] { return workbench().isLoaded(url) && widget.findChild<EditorUI::EditorTextView*>(); }))
            return nullptr;
        return workbench().existingCoordinator(url);
    }
};

// Notes that a widget it watches painted.
struct PaintSpy final : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void benchMemory(int round)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bundle.min.js"));
    writeMinifiedScript(path, 5 * 1024 * 1024);
    Window window;
    // What any first file costs once (fonts, grammars, worker threads) is not the big file's.
    const QString small = folder.filePath(QStringLiteral("small.js"));
    writeMinifiedScript(small, 2000);
    if (window.open(small)) {
        runFor(1000);
        window.workbench().closeActiveTab();
    }
    runFor(1000);
    const double before = residentMB();
    EditorUI::EditorCoordinator* editor = window.open(path);
    if (!editor) {
        std::printf("memory   the file did not open\n");
        return;
    }
    auto* view = window.widget.findChild<EditorUI::EditorTextView*>();
    view->setFocus();
    runFor(500);
    sendKey(view, Qt::Key_End, Qt::NoModifier, QString());
    // Colouring, folding and the rest of what the opening sets off.
    runFor(3000);
    const double open = residentMB();
    // Keys typed at the end of the line, each to the frame that paints it.
    PaintSpy spy;
    view->viewport()->installEventFilter(&spy);
    std::vector<double> keys;
    for (int i = 0; i < 20; ++i) {
        spy.painted = false;
        QElapsedTimer timer;
        timer.start();
        sendKey(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        runUntil([&] { return spy.painted; }, 10000);
        keys.push_back(double(timer.nsecsElapsed()) / 1e6);
        runFor(30);
    }
    view->viewport()->removeEventFilter(&spy);
    std::sort(keys.begin(), keys.end());
    // Back to the file's text, so the tab closes without asking.
    while (!editor->documentSession().undoManager().undoStack.isEmpty())
        editor->undo();
    runFor(500);
    window.workbench().closeActiveTab();
    runFor(3000);
    const double closed = residentMB();
    std::printf("memory   round %d   5.0 MB one-line script   before %7.1f MB   open %7.1f MB (+%6.1f)   closed %7.1f MB (+%6.1f over before)\n", round,
        before, open, open - before, closed, closed - before);
    std::printf("  a key at the end of its line to its frame: median %6.1f ms   worst %6.1f ms\n", keys[keys.size() / 2], keys.back());
}

void benchFind(TimingApplication& app, int round)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.txt"));
    writeLines(path, 926'734);
    Window window;
    EditorUI::EditorCoordinator* editor = window.open(path);
    if (!editor) {
        std::printf("find     the file did not open\n");
        return;
    }
    runFor(2000);
    window.workbench().openFind();
    EditorUI::BasicEditorFindBar* bar = nullptr;
    if (!runUntil([&] { return (bar = window.widget.findChild<EditorUI::BasicEditorFindBar*>()) && bar->field()->hasFocus(); })) {
        std::printf("find     the find field did not take the keyboard\n");
        return;
    }
    QLineEdit* field = bar->field();

    PaintSpy spy;
    field->installEventFilter(&spy);

    const QString typed = QStringLiteral("lazy dog 9");
    std::vector<double> toFrame;
    std::vector<double> toCount;
    app.reset();
    for (int i = 0; i < typed.size(); ++i) {
        const QString query = typed.left(i + 1);
        spy.painted = false;
        QElapsedTimer timer;
        timer.start();
        const QChar c = typed[i];
        sendKey(field, c == u' ' ? Qt::Key_Space : Qt::Key(QChar(c).toUpper().unicode()), Qt::NoModifier, QString(c));
        runUntil([&] { return spy.painted && field->text() == query; }, 30000);
        toFrame.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The count of this query: the search of the whole text, wherever it runs.
        runUntil([&] {
            const auto& state = editor->findState();
            return state && state->query == query && bar->counter()->text() == EditorUI::BasicEditorFindBar::counterText(*state)
                && !editor->isFindSearching();
        }, 60000);
        toCount.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A user's pause between keys.
        runFor(30);
    }
    std::sort(toFrame.begin(), toFrame.end());
    std::sort(toCount.begin(), toCount.end());
    const auto& state = editor->findState();
    std::printf("find     round %d   60 MB, 926,734 lines   \"%s\" (%d keys, %lld matches at the end)\n", round, qPrintable(typed), int(typed.size()),
        state ? qint64(state->matches.size()) : -1);
    std::printf("  key to frame:  median %7.1f ms   worst %7.1f ms\n", toFrame[toFrame.size() / 2], toFrame.back());
    std::printf("  key to count:  median %7.1f ms   worst %7.1f ms\n", toCount[toCount.size() / 2], toCount.back());
    std::printf("  longest main-thread event while typing: %7.1f ms (%s)\n", app.longest, qPrintable(app.longestWhat));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    BenchSupport::prepareWorkbench();
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray("all");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    for (int round = 1; round <= rounds; ++round) {
        if (what == "memory" || what == "all")
            benchMemory(round);
        if (what == "find" || what == "all")
            benchFind(app, round);
    }
    return 0;
}
