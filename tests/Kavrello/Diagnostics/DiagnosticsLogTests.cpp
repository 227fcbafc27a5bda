/*
 * Feeds diagnostic events to a log and checks the three forms in which they come back: entries of
 * the bounded ring, exported JSON lines and Qt log lines. Tests that need exact times use
 * FakeClockLog, whose clock they move by hand; the others run on the real clocks. The goldenLines
 * table serves both the exact comparison of the export and the round trip through jq. CapturedLog
 * and the state folder test change settings of the whole process, so these tests must not run side
 * by side in one process.
 */
#include "DiagnosticsTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pthread.h>

#include <limits>
#include <stdexcept>
#include <thread>

namespace Kavrello {
namespace {

using DiagnosticsTesting::CapturedLog;
using DiagnosticsTesting::FakeClockLog;
using E = KavrelloDiagEvent;

// Given in lower case, while the expected texts hold upper case: QUuid keeps no letter case and Qt
// prints lower case, so the capitals have to come from the log.
const QUuid areaA(QStringLiteral("3f2a9c1b-0000-4000-8000-000000000001"));
const QUuid areaB(QStringLiteral("7e11aa02-0000-4000-8000-000000000002"));
const QString idA = QStringLiteral("3F2A9C1B-0000-4000-8000-000000000001");

// Gives an empty string for an entry of another kind, so that a wrong entry fails the comparison
// instead of dereferencing a null pointer.
QString noteText(const KavrelloDiagEntry& entry)
{
    const auto* note = entry.event.as<E::Note>();
    return note ? note->text : QString();
}

// ---- Ring ----------------------------------------------------------------------------------------

TEST(DiagnosticsRingTest, KeepsTheNewest2000OldestFirstAndClearEmptiesIt)
{
    FakeClockLog clock;
    KavrelloDiagnostics& log = *clock.log;
    EXPECT_TRUE(log.snapshot().isEmpty());
    // Fills the ring exactly to its limit; nothing may be dropped yet, so "0" is still in front.
    for (int i = 0; i < 2000; ++i)
        log.record(E::Note { QString::number(i) });
    QList<KavrelloDiagEntry> entries = log.snapshot();
    ASSERT_EQ(entries.size(), 2000);
    EXPECT_EQ(noteText(entries.front()), "0");
    EXPECT_EQ(noteText(entries.back()), "1999");

    // One entry past the limit pushes out just the oldest: the size stays 2000 while the front
    // moves from "0" to "1".
    log.record(E::Note { QStringLiteral("2000") });
    entries = log.snapshot();
    ASSERT_EQ(entries.size(), 2000);
    EXPECT_EQ(noteText(entries.front()), "1");
    EXPECT_EQ(noteText(entries.back()), "2000");

    // Clearing comes after an entry was pushed out, so a start position left over from the full
    // ring would show in the next snapshot.
    log.clear();
    EXPECT_TRUE(log.snapshot().isEmpty());
    log.record(E::Note { QStringLiteral("after") });
    ASSERT_EQ(log.snapshot().size(), 1);
    EXPECT_EQ(noteText(log.snapshot().front()), "after");
}

// The threads record 12000 notes in total and 2000 remain. How the threads interleave is not
// fixed, so the test looks only at the order within each thread; one thread may even have no entry
// left.
TEST(DiagnosticsRingTest, FourThreadsRecordingAtOnceKeepEachThreadsOrder)
{
    KavrelloDiagnostics log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 3000; ++i)
                log.record(E::Note { QStringLiteral("%1:%2").arg(t).arg(i) });
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const QList<KavrelloDiagEntry> entries = log.snapshot();
    ASSERT_EQ(entries.size(), 2000);
    // Holds the last index seen for each thread. Starting at -1 lets index 0 pass the strict
    // comparison.
    int last[4] = { -1, -1, -1, -1 };
    for (const KavrelloDiagEntry& entry : entries) {
        const QStringList parts = noteText(entry).split(u':');
        const int thread = parts[0].toInt();
        const int index = parts[1].toInt();
        // Strictly greater catches a repeated entry as well as a swapped pair. A thread's first
        // surviving index may be far above 0, since older entries were pushed out.
        EXPECT_GT(index, last[thread]);
        last[thread] = index;
    }
}

// Each thread is finished before the next one starts, which fixes the order of the four entries
// and lets them be checked by position.
TEST(DiagnosticsRingTest, EntriesCarryMainTheThreadsOwnNameOrBg)
{
    KavrelloDiagnostics log;
    log.record(E::Note { QStringLiteral("main") });
    // On Linux a new thread inherits its creator's name, so the log has to tell an inherited name
    // from one the thread was given; the inherited one becomes "bg".
    std::thread([&] { log.record(E::Note { QStringLiteral("unnamed") }); }).join();
    std::thread([&] {
        // Linux limits a thread name to 15 characters and the call fails on a longer one, so names
        // used here must stay short.
        pthread_setname_np(pthread_self(), "pty-reader");
        log.record(E::Note { QStringLiteral("named") });
    }).join();
    QThread* qt = QThread::create([&] { log.record(E::Note { QStringLiteral("qthread") }); });
    // Qt passes the object name to the system thread as it starts, so the name must be set before
    // start().
    qt->setObjectName(QStringLiteral("indexer"));
    qt->start();
    // The wait makes the entry visible to the snapshot below and is also required before the
    // delete, because destroying a running QThread aborts the program.
    qt->wait();
    delete qt;

    const QList<KavrelloDiagEntry> entries = log.snapshot();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].threadName, "main");
    EXPECT_EQ(entries[1].threadName, "bg");
    EXPECT_EQ(entries[2].threadName, "pty-reader");
    EXPECT_EQ(entries[3].threadName, "indexer");
}

// The fake clock reads 0 while the log is built, and that reading is the origin. Were the origin
// taken at the first record, entry "a" would be stamped 0 instead of 250.
TEST(DiagnosticsRingTest, TimestampsCountFromTheLogsFirstUseOnTheMonotonicClock)
{
    FakeClockLog clock;
    clock.seconds = 0.25;
    clock.log->record(E::Note { QStringLiteral("a") });
    clock.seconds = 1.5;
    clock.log->record(E::Note { QStringLiteral("b") });
    const QList<KavrelloDiagEntry> entries = clock.log->snapshot();
    EXPECT_DOUBLE_EQ(entries[0].timestampMs, 250);
    EXPECT_DOUBLE_EQ(entries[1].timestampMs, 1500);
}

// ---- Export lines ----------------------------------------------------------------------------------

struct GoldenLine {
    KavrelloDiagEvent event;
    // Just the object under "data", with its keys in sorted order. The test that compares lines
    // adds the fields around it, so that time and thread are not repeated in each row.
    const char* data;
    const char* kind;
};

// One of each kind, as `jq -c -S` writes it.
const std::vector<GoldenLine>& goldenLines()
{
    // Built once on the first call and shared by reference. The order of rows counts: the exported
    // line at index i is compared with row i. Optional values that are absent stay in the line as
    // null instead of losing their key.
    static const std::vector<GoldenLine> lines = {
        { E::WorkspaceSwitchBegan { std::nullopt, areaA, QStringLiteral("palette") },
            R"({"from":null,"src":"palette","to":"3F2A9C1B-0000-4000-8000-000000000001"})", "workspaceSwitchBegan" },
        { E::WorkspaceSwitchEnded { areaA, 12.5, 3 }, R"({"durMs":12.5,"reconciles":3,"to":"3F2A9C1B-0000-4000-8000-000000000001"})",
            "workspaceSwitchEnded" },
        { E::WorkspaceAreaCreated { areaA, QStringLiteral("file:///home/u/moon") },
            R"({"id":"3F2A9C1B-0000-4000-8000-000000000001","root":"file:///home/u/moon"})", "workspaceAreaCreated" },
        { E::WorkspaceAreaClosed { areaB, QStringLiteral("remaining=2") }, R"({"id":"7E11AA02-0000-4000-8000-000000000002","reason":"remaining=2"})",
            "workspaceAreaClosed" },
        { E::ReconcileBegan { std::nullopt, QStringLiteral("focusWorkspaceArea") }, R"({"callsite":"focusWorkspaceArea","ws":null})",
            "reconcileBegan" },
        { E::ReconcileEnded { areaA, 0.25, std::nullopt }, R"({"durMs":0.25,"pane":null,"ws":"3F2A9C1B-0000-4000-8000-000000000001"})",
            "reconcileEnded" },
        { E::FocusRequest { QStringLiteral("terminalPane:P1"), QStringLiteral("requestFocus"), false },
            R"({"granted":false,"reason":"requestFocus","target":"terminalPane:P1"})", "focusRequest" },
        { E::FocusApplyAfterLayoutChange { areaB, 4 }, R"({"durMs":4,"ws":"7E11AA02-0000-4000-8000-000000000002"})",
            "focusApplyAfterLayoutChange" },
        { E::PtyRegister { TerminalDomain::TerminalPaneID("pane-1"), std::nullopt, 2 }, R"({"live":2,"pane":"pane-1","ws":null})", "ptyRegister" },
        { E::PtyRelease { TerminalDomain::TerminalPaneID("pane-1"), QStringLiteral("paneClosed"), 1 },
            R"({"live":1,"pane":"pane-1","reason":"paneClosed"})", "ptyRelease" },
        { E::PtyContainerCacheHit { TerminalDomain::TerminalPaneID("pane-2") }, R"({"pane":"pane-2"})", "ptyContainerCacheHit" },
        { E::PtyContainerCacheMiss { TerminalDomain::TerminalPaneID("pane-2"), 7 }, R"({"cached":7,"pane":"pane-2"})", "ptyContainerCacheMiss" },
        { E::PtyOutputChunk { TerminalDomain::TerminalPaneID("pane-3"), 4096, 65536 }, R"({"bytes":4096,"pane":"pane-3","queued":65536})",
            "ptyOutputChunk" },
        { E::PtyFlushScheduled { TerminalDomain::TerminalPaneID("pane-3"), 8.5 }, R"({"aheadMs":8.5,"pane":"pane-3"})", "ptyFlushScheduled" },
        { E::PtyFlushExecuted { TerminalDomain::TerminalPaneID("pane-3"), 100, 0.5 }, R"({"bytes":100,"durMs":0.5,"pane":"pane-3"})",
            "ptyFlushExecuted" },
        { E::RenderTick { { { QStringLiteral("KavrelloShellView"), 12 }, { QStringLiteral("KavrelloMainContent"), 3 } } },
            R"({"samples":{"KavrelloMainContent":3,"KavrelloShellView":12}})", "renderTick" },
        { E::ProcessSample { 37.5, 1048576, 9 }, R"({"cpuPercent":37.5,"rssBytes":1048576,"threads":9})", "processSample" },
        { E::Note { QStringLiteral("say \"hi\"\t\u2192 \u2713 \\ /") }, R"({"msg":"say \"hi\"\t→ ✓ \\ /"})", "note" },
    };
    return lines;
}

TEST(DiagnosticsExportTest, EachKindWritesItsGoldenLine)
{
    // Compares the number of rows with the number of alternatives in the event variant, so a new
    // kind of event fails here until it gets a row.
    ASSERT_EQ(goldenLines().size(), std::variant_size_v<E::Value>);
    QTemporaryDir folder;
    FakeClockLog clock;
    // 1.25 seconds become 1250 milliseconds, which the export writes as a whole number without a
    // decimal point.
    clock.seconds = 1.25;
    for (const GoldenLine& line : goldenLines())
        clock.log->record(line.event);
    const QString path = folder.path() + QStringLiteral("/diag.jsonl");
    ASSERT_TRUE(clock.log->exportJSONL(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    ASSERT_TRUE(contents.endsWith('\n'));
    // The final newline is cut off first; otherwise split() would return an empty extra piece and
    // the count would be one too high.
    const QList<QByteArray> lines = contents.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), qsizetype(goldenLines().size()));
    for (std::size_t i = 0; i < goldenLines().size(); ++i) {
        const GoldenLine& golden = goldenLines()[i];
        // The outer keys are sorted as well. The fake wall clock stands at 20.456 seconds, and the
        // export drops the fraction, leaving 20Z.
        const QByteArray expected = QByteArray(R"({"data":)") + golden.data + R"(,"kind":")" + golden.kind
            + R"(","tMs":1250,"thr":"main","wall":"2026-12-12T09:13:20Z"})";
        EXPECT_EQ(lines[qsizetype(i)].toStdString(), expected.toStdString()) << golden.kind;
    }
}

// With -c and -S jq prints compact objects with sorted keys. If its output equals its input, the
// export already has that form down to spacing, escapes and digits.
TEST(DiagnosticsExportTest, JqReproducesTheExportedFileByteForByte)
{
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (jq.isEmpty())
        GTEST_SKIP() << "needs jq (scripts/bootstrap installs it)";
    QTemporaryDir folder;
    // The real clocks: fractional milliseconds and the present time.
    KavrelloDiagnostics log;
    for (const GoldenLine& line : goldenLines())
        log.record(line.event);
    // Control characters must be escaped in JSON. DEL need not be, but jq escapes it, so the
    // export has to do so too.
    log.record(E::Note { QStringLiteral("control \x01 and delete \x7f") });
    std::thread([&] {
        // The thread name goes into the line under "thr", so the quote and the backslash in it
        // need escaping just like the text of a note.
        pthread_setname_np(pthread_self(), "q\"uo\\te");
        log.record(E::Note { QStringLiteral("from a thread with an awkward name") });
    }).join();
    const QString path = folder.path() + QStringLiteral("/diag.jsonl");
    ASSERT_TRUE(log.exportJSONL(path));

    // Each line is also the entry's own object as Qt writes it (DEL aside).
    const QList<KavrelloDiagEntry> entries = log.snapshot();
    const QList<QByteArray> lines = KavrelloDiagnostics::jsonLines(entries).split('\n');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Qt leaves DEL as a raw byte where the export writes a six-character escape. Replacing it
        // on Qt's side makes the rest comparable byte for byte.
        const QByteArray own = QJsonDocument(entries[i].jsonObject()).toJson(QJsonDocument::Compact).replace('\x7f', "\\u007f");
        EXPECT_EQ(lines[i].toStdString(), own.toStdString());
    }

    QProcess process;
    process.start(jq, { QStringLiteral("-c"), QStringLiteral("-S"), QStringLiteral("."), path });
    // False both when jq could not start and when it ran past 30 seconds, so the exit code below
    // is read only from a finished process.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), file.readAll().toStdString());
}

// The export writes its numbers and texts itself: jq must still find nothing to rewrite in them,
// for whole numbers either side of 2^53 (a late whole-millisecond stamp among them), tiny and huge
// numbers, non-finite ones (null), every control character, DEL and characters outside the BMP.
TEST(DiagnosticsExportTest, JqFindsNothingToRewriteInAwkwardNumbersAndTexts)
{
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (jq.isEmpty())
        GTEST_SKIP() << "needs jq (scripts/bootstrap installs it)";
    QString controls;
    // Starts at 0, so the text begins with a NUL. QString stores its length, so the NUL does not
    // end it, but code that passed it on as a C string would lose everything after it.
    for (char16_t unit = 0; unit < 0x20; ++unit)
        controls += QChar(unit);
    const QString texts[] = {
        controls + QStringLiteral("\"\\/\x7f"),
        QStringLiteral("caf\u00e9 \u2028 \U0001F600 \uFEFF"),
        QString(),
    };
    // 9e15 lies just below 2^53, which is 9007199254740992, and 1e16 lies above it, where a double
    // can no longer hold every whole number. The small and large values test the switch to
    // exponent notation.
    const double numbers[] = { 0.5, -3, 12.25, 1e-7, 1e15, 9e15, 9007199254740992.0, 1e16, 2e19, 1.5e300,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    QTemporaryDir folder;
    FakeClockLog clock;
    // Whole milliseconds late in a session: 3000000.
    clock.seconds = 3000;
    for (const QString& text : texts) {
        clock.log->record(E::Note { text });
        clock.log->record(E::FocusRequest { text, text, true });
    }
    for (const double number : numbers) {
        clock.log->record(E::WorkspaceSwitchEnded { areaA, number, -1 });
        // Shifting the largest 64-bit number right by 11 leaves 53 set bits: 9007199254740991, one
        // less than 2^53. It is still exact as a double, so jq can read and print it unchanged.
        clock.log->record(E::ProcessSample { number, std::numeric_limits<quint64>::max() >> 11, 0 });
    }
    clock.log->record(E::RenderTick { { { QStringLiteral("KavrelloShellView"), -2 }, { QStringLiteral("KavrelloMainContent"), 0 } } });
    const QString path = folder.path() + QStringLiteral("/diag.jsonl");
    ASSERT_TRUE(clock.log->exportJSONL(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // In the raw literal the backslashes stand for themselves: the line must hold the written-out
    // escapes, with the NUL kept as the first one.
    EXPECT_TRUE(contents.startsWith(R"({"data":{"msg":"\u0000\u0001)")) << contents.left(40).toStdString();
    // 3000 seconds give 3000000 milliseconds, which must appear in full digits and not as 3e+06.
    EXPECT_TRUE(contents.contains(R"(,"tMs":3000000,)"));
    QProcess process;
    process.start(jq, { QStringLiteral("-c"), QStringLiteral("-S"), QStringLiteral("."), path });
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QList<QByteArray> rewritten = process.readAllStandardOutput().split('\n');
    // Both sides end with a newline and so yield the same empty last piece, which keeps the sizes
    // equal. Comparing line by line points to the failing entry.
    const QList<QByteArray> lines = contents.split('\n');
    ASSERT_EQ(rewritten.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), rewritten[i].toStdString());
}

// Neither "a" nor "b" exists beforehand, so the export has to create both levels. No entries means
// a file of zero bytes, without even a blank line.
TEST(DiagnosticsExportTest, AnEmptyRingMakesItsFolderAndAnEmptyFile)
{
    QTemporaryDir folder;
    KavrelloDiagnostics log;
    const QString path = folder.path() + QStringLiteral("/a/b/diag.jsonl");
    ASSERT_TRUE(log.exportJSONL(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
}

// A regular file stands where a folder is needed. This fails for every user, whereas a folder
// without write permission would not stop root.
TEST(DiagnosticsExportTest, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten)
{
    QTemporaryDir folder;
    QFile blocker(folder.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KavrelloDiagnostics log;
    log.record(E::Note { QStringLiteral("x") });
    // The export returns a result that tests false on failure and carries a message; the message
    // must contain the path of the folder that could not be made.
    const auto written = log.exportJSONL(folder.path() + QStringLiteral("/file/logs/diag.jsonl"));
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().contains(QStringLiteral("/file/logs"))) << written.error().toStdString();
    EXPECT_EQ(blocker.size(), 0);
}

// Only paths are computed here and nothing is exported, so the state folder named below need not
// exist.
TEST(DiagnosticsExportTest, FilesGoUnderTheStateFolderNamedByLocalTime)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/state-here");
    KavrelloDiagnostics log;
    EXPECT_EQ(log.logsDirectory(), "/tmp/state-here/tolva/logs");
    // Takes the part after the last slash. The real clock is in use, so only the shape can be
    // checked: eight digits for the date and six for the time.
    const QString name = log.defaultExportURL().section(u'/', -1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^diag-\\d{8}-\\d{6}\\.jsonl$")).match(name).hasMatch()) << name.toStdString();
    // The XDG rules call for absolute paths, so a relative value counts as unset and the folder
    // under the home directory is used. The same log object gives the new answer, which means the
    // variable is read at each call.
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    EXPECT_EQ(log.logsDirectory(), QDir::homePath() + "/.local/state/tolva/logs");
    qputenv("XDG_STATE_HOME", saved);
}

// ---- Log lines -------------------------------------------------------------------------------------

TEST(DiagnosticsLogLineTest, EachKindWritesItsCategoryLevelAndMessage)
{
    // The expected line has the form CapturedLog builds: category, level, then the message.
    struct Row {
        KavrelloDiagEvent event;
        const char* line;
    };
    // Log lines are shorter than export lines: area ids keep their first eight digits, pane ids at
    // most eight characters ("ABCDEFGHIJ" becomes "ABCDEFGH", "short" stays), and missing values
    // read "nil". Fractions have six decimals, so 1.5 prints as 1.500000, and 1048576 bytes print
    // as 1.000000 MB. The note with percent signs shows that text is never taken as a format.
    const std::vector<Row> rows = {
        { E::WorkspaceSwitchBegan { std::nullopt, areaA, QStringLiteral("key") }, "tolva.workspace-switch info switchBegan from=nil to=3F2A9C1B src=key" },
        { E::WorkspaceSwitchEnded { areaA, 1.5, 2 }, "tolva.workspace-switch info switchEnded to=3F2A9C1B durMs=1.500000 reconciles=2" },
        { E::WorkspaceAreaCreated { areaB, QString() }, "tolva.workspace-switch info areaCreated id=7E11AA02 root=" },
        { E::WorkspaceAreaClosed { areaB, QStringLiteral("remaining=0") }, "tolva.workspace-switch info areaClosed id=7E11AA02 reason=remaining=0" },
        { E::ReconcileBegan { areaA, QStringLiteral("x") }, "tolva.focus-reconcile info reconcileBegan ws=3F2A9C1B callsite=x" },
        { E::ReconcileEnded { std::nullopt, 0, std::nullopt }, "tolva.focus-reconcile info reconcileEnded ws=nil durMs=0.000000 pane=nil" },
        { E::FocusRequest { QStringLiteral("leftPanel"), QStringLiteral("r"), true }, "tolva.focus-reconcile info focusRequest target=leftPanel reason=r granted=true" },
        { E::FocusApplyAfterLayoutChange { std::nullopt, 2 }, "tolva.focus-reconcile info applyAfterLayout ws=nil durMs=2.000000" },
        { E::PtyRegister { TerminalDomain::TerminalPaneID("ABCDEFGHIJ"), areaA, 4 }, "tolva.terminal-registry info ptyRegister pane=ABCDEFGH ws=3F2A9C1B live=4" },
        { E::PtyRelease { TerminalDomain::TerminalPaneID("short"), QStringLiteral("closed"), 0 }, "tolva.terminal-registry info ptyRelease pane=short reason=closed live=0" },
        // Eight user-perceived characters, not eight UTF-16 units.
        { E::PtyContainerCacheHit { TerminalDomain::TerminalPaneID(QStringLiteral("e\u0301\U0001F600abcdefgh")) },
            "tolva.terminal-registry debug cacheHit pane=e\u0301\U0001F600abcdef" },
        { E::PtyContainerCacheMiss { TerminalDomain::TerminalPaneID("p"), 3 }, "tolva.terminal-registry info cacheMiss pane=p cached=3" },
        { E::PtyOutputChunk { TerminalDomain::TerminalPaneID("p"), 10, 20 }, "tolva.pty-throughput debug output pane=p bytes=10 queued=20" },
        { E::PtyFlushScheduled { TerminalDomain::TerminalPaneID("p"), 0.5 }, "tolva.pty-throughput debug flushScheduled pane=p aheadMs=0.500000" },
        { E::PtyFlushExecuted { TerminalDomain::TerminalPaneID("p"), 10, 1 }, "tolva.pty-throughput info flushExecuted pane=p bytes=10 durMs=1.000000" },
        // By count, largest first; equal counts keep the map's order.
        { E::RenderTick { { { QStringLiteral("A"), 1 }, { QStringLiteral("B"), 5 }, { QStringLiteral("C"), 5 } } }, "tolva.view-render info tick B=5 C=5 A=1" },
        { E::ProcessSample { 12.5, 1048576, 7 }, "tolva.process-sample info sample cpu=12.500000% rssMB=1.000000 threads=7" },
        { E::Note { QStringLiteral("100% done %1") }, "tolva.diagnostics debug note 100% done %1" },
    };
    ASSERT_EQ(rows.size(), std::variant_size_v<E::Value>);
    KavrelloDiagnostics log;
    for (const Row& row : rows) {
        // A new capture for each row starts with an empty list, so comparing the whole list also
        // proves that one record writes exactly one line.
        CapturedLog captured;
        log.record(row.event);
        EXPECT_EQ(captured.lines, QStringList { QString::fromUtf8(row.line) });
    }
}

TEST(DiagnosticsLogLineTest, NothingReachesTheLogWhileItsLevelsAreOff)
{
    CapturedLog captured;
    // Must follow the capture, whose constructor switches the "tolva.*" categories on. The handler
    // stays installed, so an empty list means the categories' own defaults hold back both the info
    // and the debug line.
    QLoggingCategory::setFilterRules(QString());
    KavrelloDiagnostics log;
    log.record(E::ProcessSample { 1, 2, 3 });
    log.record(E::Note { QStringLiteral("quiet") });
    EXPECT_TRUE(captured.lines.isEmpty()) << captured.lines.join(u'\n').toStdString();
}

TEST(DiagnosticsLogLineTest, AScopeEndsAndLogsItsDurationAlsoWhenItsBodyThrows)
{
    FakeClockLog clock;
    CapturedLog captured;
    // scope() hands back what its body returns. The body moves the clock by 0.002 seconds, which
    // gives the 2.000000 milliseconds expected below.
    EXPECT_EQ(clock.log->scope(QStringLiteral("measure"), [&] {
        clock.seconds += 0.002;
        return 42;
    }),
        42);
    // The span's begin and end lines come first, then the duration. The span id is not known in
    // advance, so those two are matched only up to "id=".
    ASSERT_EQ(captured.lines.size(), 3);
    EXPECT_TRUE(captured.lines[0].startsWith("tolva.spans debug begin kavrello.scope id="));
    EXPECT_TRUE(captured.lines[1].startsWith("tolva.spans debug end kavrello.scope id="));
    EXPECT_EQ(captured.lines[2], "tolva.diagnostics debug scope measure endedMs=2.000000");

    // The capture is used again; emptying it lets the second scope be checked from index 0.
    captured.lines.clear();
    try {
        // The body only throws, so its return type has to be spelled out. It never moves the
        // clock, hence a duration of exactly zero.
        clock.log->scope(QStringLiteral("failing"), []() -> int { throw std::runtime_error("no"); });
        // Reached only if scope() swallowed the exception; without this line the test would then
        // pass silently.
        ADD_FAILURE() << "the failure did not pass through";
    } catch (const std::runtime_error&) {
        ASSERT_EQ(captured.lines.size(), 3);
        EXPECT_EQ(captured.lines[2], "tolva.diagnostics debug scope failing endedMs=0.000000");
    }
}

} // namespace
} // namespace Kavrello
