// Main-thread time of one typed key in a C++ file, as percentiles:
//   bare      the editor alone (its coordinator, no workbench);
//   workbench the same editor in a workbench with autosave on and the file attached to the
//             workbench's own clangd: dirty marks, the unsaved text, the autosave delay restarted
//             and the edit handed to the language-server session;
//   added     workbench minus bare, per percentile.
// Between keys the event loop runs (untimed), so debounced saves, didChange sends and published
// diagnostics happen as they would while typing; the time they take on the main thread is given
// as "between keys". Sizes: a 2,000-line file and one just under the 1 MiB attach limit.
// Usage: EditorWorkbenchKeystrokeBench [keys]   (default 400)
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace EditorWorkbench;

namespace {

qint64 threadNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QByteArray source(int lines)
{
    QByteArray text = "struct Point { int member; };\n";
    for (int i = 0; i < lines; ++i)
        text += "int value" + QByteArray::number(i) + "(Point p) { return p.member + " + QByteArray::number(i) + "; }\n";
    return text;
}

struct Figures {
    std::vector<double> keys; // ms of main-thread CPU per key
    double between = 0; // ms of main-thread CPU between keys, per key
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(p * double(values.size() - 1))];
}

Figures typeInto(EditorUI::EditorCoordinator& editor, int keys)
{
    Figures figures;
    const QString word = QStringLiteral("value ");
    qint64 betweenTotal = 0;
    for (int i = 0; i < keys; ++i) {
        const qint64 at = editor.buffer().utf16Length() - 1;
        const QString key = (i % 40 == 39) ? QStringLiteral("\n") : QString(word[i % word.size()]);
        const qint64 started = threadNanoseconds();
        editor.applyEdit({ at, 0 }, key, EditorDomain::EditorSelection(at + 1, 0));
        figures.keys.push_back(double(threadNanoseconds() - started) / 1e6);
        const qint64 idle = threadNanoseconds();
        // About a fast typist's pace between keys; the loop sleeps while nothing is due.
        QEventLoop pause;
        QTimer::singleShot(30, &pause, &QEventLoop::quit);
        pause.exec();
        betweenTotal += threadNanoseconds() - idle;
    }
    figures.between = double(betweenTotal) / 1e6 / keys;
    return figures;
}

void print(const char* name, const Figures& figures)
{
    std::printf("  %-10s p50 %.3f ms  p90 %.3f ms  p99 %.3f ms  max %.3f ms  between keys %.3f ms\n", name, percentile(figures.keys, 0.5),
        percentile(figures.keys, 0.9), percentile(figures.keys, 0.99), percentile(figures.keys, 1.0), figures.between);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int keys = argc > 1 ? std::max(10, atoi(argv[1])) : 400;
    if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty()) {
        std::printf("clangd is not installed (scripts/bootstrap installs it)\n");
        return 1;
    }
    for (const int lines : { 2'000, 15'000 }) {
        QTemporaryDir folder;
        QFile(folder.filePath(QStringLiteral(".clangd"))).open(QIODevice::WriteOnly);
        const QByteArray text = source(lines);
        const QString path = folder.filePath(QStringLiteral("main.cpp"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();
        std::printf("%d lines, %lld bytes, %d keys\n", lines, qlonglong(text.size()), keys);

        EditorUI::EditorCoordinator bare(QString::fromUtf8(text), EditorDomain::EditorDocumentDescriptor::file(path),
            EditorEngine::EditorThemeMode::dark, true);
        const Figures alone = typeInto(bare, keys);

        EditorWorkbenchStore::Options options;
        options.services.textLoader = &EditorWorkbenchServices::loadUtf8Text;
        // The write itself runs on the writer's thread; what the main thread pays is the dispatch.
        options.services.saveHandler = [](const EditorSaveRequest&) {
            return QtFuture::makeReadyFuture(EditorSaveResult {});
        };
        options.services.isAutosaveEnabled = [] { return true; };
        options.languageServers = EditorWorkbenchLanguageServerServices::standard();
        EditorWorkbenchStore store(std::move(options));
        const QUrl url = QUrl::fromLocalFile(path);
        store.openFile(url, std::nullopt, true);
        QElapsedTimer waited;
        waited.start();
        while ((!store.isLoaded(url) || store.languageServers().isAttaching(url)) && waited.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EditorUI::EditorCoordinator* editor = store.existingCoordinator(url);
        if (!editor || !editor->completionSourceStatus().isConnected) {
            std::printf("the file did not attach to clangd\n");
            return 1;
        }
        const Figures attached = typeInto(*editor, keys);
        print("bare", alone);
        print("workbench", attached);
        std::printf("  %-10s p50 %.3f ms  p90 %.3f ms  p99 %.3f ms\n", "added", percentile(attached.keys, 0.5) - percentile(alone.keys, 0.5),
            percentile(attached.keys, 0.9) - percentile(alone.keys, 0.9), percentile(attached.keys, 0.99) - percentile(alone.keys, 0.99));
        store.closeWorkbench();
        QElapsedTimer stopping;
        stopping.start();
        while (stopping.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return 0;
}
