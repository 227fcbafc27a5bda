/*
 * Times opening, editing, undoing, comparing and looking up lines in a text of about 100 MB, and
 * computing folds and gutter items for a smaller one. The large text is written to a temporary
 * file on first use, then decoded once into a buffer that the engine benchmarks share and build
 * their own sessions or documents from. With the peer macro defined, a similar set runs on
 * QTextDocument. Those benchmarks share one document too, but edit it in place, so inserted text
 * stays for whatever runs after them.
 */
#include "EditorEngine/EditorDocumentSession.h"
#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/FoldingService.h"
#include "EditorEngine/GutterContributor.h"

#include "EditorBenchCorpus.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#ifdef EDITOR_ENGINE_BENCH_PEER
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#endif

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace EditorEngine;

namespace {

// The corpus is written with this many lines and the lookups draw their random lines from the same
// range, so both must use this constant.
constexpr int kLines = 2'200'000;

// About 100 MB of source-like text in 2.2 million lines, written once to a file.
const QString& corpusPath()
{
    // The file is declared before `path` because the path's initializer writes to it. Being
    // static, it lasts until the program exits, so the path stays valid for every benchmark.
    static QTemporaryFile file;
    static const QString path = [] {
        file.open();
        writeEditorBenchCorpus(file, kLines);
        // The file stays open here while others open it by name; without the flush they could miss
        // the last buffered bytes.
        file.flush();
        return file.fileName();
    }();
    return path;
}

// Reads the file into memory, or decodes it straight from a read-only mapping of it (no copy of
// the file's bytes: on a machine where fresh memory is dear, that copy costs more than decoding).
TextBuffer openCorpus(bool mapped = false)
{
    QFile file(corpusPath());
    file.open(QIODevice::ReadOnly);
    if (mapped) {
        // If the mapping fails, the code falls through to the plain read, so the caller still gets
        // a buffer, though the time is then that of reading.
        if (uchar* bytes = file.map(0, file.size())) {
            TextBuffer buffer = TextBuffer::fromUtf8(QByteArrayView(bytes, file.size()));
            // The buffer outlives the mapping, so this order holds only as long as decoding keeps
            // no view of the mapped bytes.
            file.unmap(bytes);
            return buffer;
        }
    }
    return TextBuffer::fromUtf8(file.readAll());
}

// The first call pays for reading and decoding. Benchmarks that use the buffer in their loop also
// call this before it, so that cost stays out of their figures.
const TextBuffer& corpus()
{
    static const TextBuffer buffer = openCorpus();
    return buffer;
}

const EditorDomain::EditorDocumentDescriptor descriptor { EditorDomain::EditorDocumentID { QStringLiteral("bench") }, QStringLiteral("bench"),
    EditorDomain::EditorLanguageIdentifier::swift };

void BM_Open(benchmark::State& state)
{
    // Called for its side effect: the first call writes the file, which would otherwise fall into
    // the first timed pass.
    corpusPath();
    qint64 footprint = 0;
    qint64 units = 0;
    for (auto _ : state) {
        const TextBuffer buffer = openCorpus(state.range(0) != 0);
        footprint = buffer.storageFootprint();
        units = buffer.utf16Length();
        benchmark::DoNotOptimize(buffer.lineCount());
    }
    state.counters["lines"] = double(corpus().lineCount());
    state.counters["MB"] = double(QFile(corpusPath()).size()) / 1e6;
    // A UTF-16 unit takes two bytes, so 1.0 means as much storage as plain UTF-16, and one byte
    // per unit would show as 0.5.
    state.counters["storage/utf16"] = double(footprint) / double(2 * units);
    state.SetLabel(state.range(0) ? "mapped" : "read");
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SessionInsertWithSnapshotHeld(benchmark::State& state)
{
    EditorDocumentSession session(descriptor, corpus());
    const qint64 middle = corpus().utf16Length() / 2;
    TextBuffer held;
    QDateTime clock = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        // A copy of the buffer is taken before each insert, so every edit happens while someone
        // else holds the text as it was. Assigning it also drops the previous snapshot, inside the
        // timed part.
        held = session.buffer();
        // Edits are stamped one second apart, whatever the real pace of the loop.
        clock = clock.addSecs(1);
        benchmark::DoNotOptimize(session.replaceCharacters({ middle, 0 }, QStringLiteral("x"), std::nullopt, EditorDocumentChangeSource::typing(), clock));
    }
    benchmark::DoNotOptimize(held.utf16Length());
}
BENCHMARK(BM_SessionInsertWithSnapshotHeld)->Unit(benchmark::kMicrosecond);

void BM_SessionUndo(benchmark::State& state)
{
    EditorDocumentSession session(descriptor, corpus());
    const qint64 middle = corpus().utf16Length() / 2;
    QDateTime clock = QDateTime::currentDateTimeUtc();
    TextBuffer held;
    for (auto _ : state) {
        // The insert and the snapshot of the edited text are made off the clock, leaving only the
        // undo to be timed. Each pass undoes its own insert, so the text does not grow from pass
        // to pass.
        state.PauseTiming();
        clock = clock.addSecs(1);
        session.replaceCharacters({ middle, 0 }, QStringLiteral("x"), std::nullopt, EditorDocumentChangeSource::typing(), clock);
        held = session.buffer();
        state.ResumeTiming();
        benchmark::DoNotOptimize(session.undo(clock));
    }
}
BENCHMARK(BM_SessionUndo)->Unit(benchmark::kMicrosecond);

// What an editor's check "is this the text on disk?" costs after an edit of the same length
// (one letter for another near the end: nothing tells the texts apart before it) and after an
// edit undone, against the text as it was read.
void BM_CompareWithTheTextRead(benchmark::State& state)
{
    const bool undone = state.range(0) != 0;
    EditorDocumentSession session(descriptor, corpus());
    const qint64 near = corpus().utf16Length() - 100;
    QDateTime clock = QDateTime::currentDateTimeUtc();
    const QString replaced = corpus().substring(near, 1);
    // The replacement must differ from the letter it replaces: an "a" becomes "b", anything else
    // becomes "a". The length stays equal, so length alone cannot settle the comparison.
    session.replaceCharacters({ near, 1 }, replaced == u"a" ? QStringLiteral("b") : QStringLiteral("a"), std::nullopt,
        EditorDocumentChangeSource::typing(), clock);
    if (undone)
        session.undo(clock.addSecs(1));
    // The final break is set to the corpus's own, so that only the edit can make the texts differ.
    const TextBuffer text = session.buffer().withFinalBreak(corpus().finalBreak());
    bool equal = false;
    for (auto _ : state) {
        equal = text == corpus();
        benchmark::DoNotOptimize(equal);
    }
    // The capitals mark a wrong answer: an undone edit that does not compare equal, or a changed
    // letter that does.
    state.SetLabel(undone ? (equal ? "edit undone: equal" : "edit undone: NOT EQUAL") : (equal ? "same length: EQUAL" : "same length: differs"));
}
BENCHMARK(BM_CompareWithTheTextRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DocumentReturnMidFile(benchmark::State& state)
{
    EditorTextDocument document(corpus());
    const qint64 middle = document.length() / 2;
    // Each pass leaves one more line in the document, while the insertion offset stays where the
    // middle was at the start.
    for (auto _ : state)
        benchmark::DoNotOptimize(document.replaceCharacters(middle, 0, QStringLiteral("\n")));
}
BENCHMARK(BM_DocumentReturnMidFile)->Unit(benchmark::kMicrosecond);

void BM_MakeTextBuffer(benchmark::State& state)
{
    // No edit comes between the calls, so this is the cost for an unchanged document, not for the
    // first snapshot after a keystroke.
    const EditorTextDocument document(corpus());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.makeTextBuffer());
}
BENCHMARK(BM_MakeTextBuffer);

void BM_LineToOffsetAndBack(benchmark::State& state)
{
    const TextBuffer& buffer = corpus();
    QRandomGenerator random(3);
    for (auto _ : state) {
        // `bounded` gives 0 to 2,199,999, and adding one turns that into line numbers from 1.
        // Every corpus line starts with four spaces, so column 5 exists on all of them.
        const qint64 line = random.bounded(kLines) + 1;
        const qint64 offset = buffer.offset(line, 5);
        benchmark::DoNotOptimize(buffer.lineColumn(offset));
    }
}
BENCHMARK(BM_LineToOffsetAndBack);

// Folding ranges and every gutter item of a 20,000-line text.
void BM_FoldingAndGutter20k(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < 20'000; ++i)
        text += i % 10 == 0 ? QStringLiteral("func f%1() {\n").arg(i) : i % 10 == 9 ? QStringLiteral("}\n") : QStringLiteral("    work(%1) // TODO\n").arg(i);
    const TextBuffer buffer(text);
    FileEditorState editorState;
    for (int i = 1; i <= 20'000; i += 50)
        editorState.breakpoints.insert(i);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FoldingService().foldingRanges(buffer));
        benchmark::DoNotOptimize(FoldingContributor().gutterItems(buffer, editorState, { 1, 20'000 }));
        benchmark::DoNotOptimize(DiagnosticContributor().gutterItems(buffer, editorState, { 1, 20'000 }));
        benchmark::DoNotOptimize(BreakpointContributor().gutterItems(buffer, editorState, { 1, 20'000 }));
    }
}
BENCHMARK(BM_FoldingAndGutter20k)->Unit(benchmark::kMillisecond);

#ifdef EDITOR_ENGINE_BENCH_PEER
// The second field of statm is the number of resident pages, so it is multiplied by the page size.
// If the file cannot be opened the result is 0.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The document is built on first use and never deleted, so it is not torn down after the
// application object at exit.
QTextDocument& peerDocument()
{
    static QTextDocument* document = [] {
        QFile file(corpusPath());
        file.open(QIODevice::ReadOnly);
        auto* d = new QTextDocument;
        d->setPlainText(QString::fromUtf8(file.readAll()));
        return d;
    }();
    return *document;
}

void BM_PeerOpen(benchmark::State& state)
{
    corpusPath();
    const qint64 before = residentBytes();
    qint64 grown = 0;
    for (auto _ : state) {
        QFile file(corpusPath());
        file.open(QIODevice::ReadOnly);
        QTextDocument document;
        document.setPlainText(QString::fromUtf8(file.readAll()));
        // Measured while the document is still alive, against a figure taken before the loop.
        grown = residentBytes() - before;
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.counters["addedMB"] = double(grown) / 1e6;
}
// A single pass, because a second would start from memory the first had already grown, while
// `before` is read just once.
BENCHMARK(BM_PeerOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeerInsert(benchmark::State& state)
{
    QTextDocument& document = peerDocument();
    const int middle = document.characterCount() / 2;
    for (auto _ : state) {
        QTextCursor cursor(&document);
        cursor.setPosition(middle);
        cursor.insertText(QStringLiteral("x"));
    }
}
BENCHMARK(BM_PeerInsert)->Unit(benchmark::kMicrosecond);

void BM_PeerUndo(benchmark::State& state)
{
    QTextDocument& document = peerDocument();
    const int middle = document.characterCount() / 2;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor cursor(&document);
        cursor.setPosition(middle);
        cursor.insertText(QStringLiteral("y"));
        state.ResumeTiming();
        document.undo();
    }
}
BENCHMARK(BM_PeerUndo)->Unit(benchmark::kMicrosecond);

void BM_PeerLineLookup(benchmark::State& state)
{
    QTextDocument& document = peerDocument();
    QRandomGenerator random(3);
    for (auto _ : state) {
        // Blocks are numbered from 0, so no one is added here, and position + 4 is the same place
        // as column 5 in the engine's lookup. The seed matches as well.
        const QTextBlock block = document.findBlockByNumber(int(random.bounded(kLines)));
        benchmark::DoNotOptimize(document.findBlock(block.position() + 4).blockNumber());
    }
}
BENCHMARK(BM_PeerLineLookup);
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef EDITOR_ENGINE_BENCH_PEER
    // Set only if the user chose no platform, and before the application is constructed, since
    // that is when Qt reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
