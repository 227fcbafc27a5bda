/*
 * Checks the reader that turns lines appended to a pane's event log into started and finished
 * callbacks. One test runs the line parser over a table of texts. The others append to a real file
 * in a temporary folder, let the monitor read it through the event loop or a direct readNewEvents
 * call, and compare what recordingMonitor gathered. What links the steps is the monitor's offset
 * into the file: it begins at the file's end when the monitor is created and moves on past each
 * read.
 */
#include "Terminal/TerminalCommandEventMonitor.h"

#include "../EventLoopTestSupport.h"
#include "TerminalTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Terminal {
namespace {

using Monitor = TerminalCommandEventMonitor;

TEST(TerminalCommandEventMonitor, EventLinesTable)
{
    using Started = Monitor::Started;
    using Finished = Monitor::Finished;
    // An expected value of nullopt means the line is refused. That differs from a Finished whose
    // status is nullopt, which is accepted without an exit status.
    struct Case {
        QString line;
        std::optional<Monitor::Line> expected;
    };
    // The second field is a status only if it is a number. In "F;5;echo a;b" it is not, so
    // everything after "F;5;" is the command, and "F;5;;ls" keeps its extra semicolon as ";ls". A
    // bad duration refuses the whole line, as do the twenty nines, which do not fit in 64 bits.
    const std::vector<Case> cases {
        { "S;", Started { "" } },
        { "S;make test", Started { "make test" } },
        { "F;12;0;make test", Finished { 12, 0, "make test" } },
        { "F;3;130;sleep 100", Finished { 3, 130, "sleep 100" } },
        { "F;5;echo a;b", Finished { 5, std::nullopt, "echo a;b" } },
        { "F;5;;ls", Finished { 5, std::nullopt, ";ls" } },
        { "F;7;", Finished { 7, std::nullopt, "" } },
        { "7;0;ls", Finished { 7, 0, "ls" } },
        { "F;+2;-1;x;y", Finished { 2, -1, "x;y" } },
        { "F;x;0;ls", std::nullopt },
        { "F;;0;ls", std::nullopt },
        { "F;12", std::nullopt },
        { "F;1 ;0;ls", std::nullopt },
        { "F;-;0;ls", std::nullopt },
        { "F;99999999999999999999;0;ls", std::nullopt },
        { "hello", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Monitor::parseLine(c.line), c.expected) << c.line.toStdString();
}

// The callbacks hold a reference to this, so it must outlive the monitor; the tests declare it
// first for that reason.
struct Recorded {
    QStringList started;
    QList<Monitor::Finished> finished;
};

std::unique_ptr<Monitor> recordingMonitor(const QString& path, Recorded& recorded)
{
    auto monitor = Monitor::create(path);
    // A null monitor is handed on as it is, so the caller has to test the result before using it.
    if (monitor) {
        monitor->onStarted = [&recorded](const QString& command) { recorded.started.append(command); };
        monitor->onEvent = [&recorded](std::int64_t duration, std::optional<std::int64_t> status, const QString& command) {
            recorded.finished.append({ duration, status, command });
        };
    }
    return monitor;
}

TEST(TerminalCommandEventMonitor, ReportsOnlyWhatIsAppendedAfterItStarts)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pane.log");
    // Written before the monitor exists, so neither "old" line may show up in the results.
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;old\nF;1;0;old\n"));
    Recorded recorded;
    auto monitor = recordingMonitor(path, recorded);
    ASSERT_TRUE(monitor);

    // Two lines in one append, in order; a last line without its line break counts at once.
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;make\nF;4;2;make\nS;tail", QIODevice::Append));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return recorded.started.size() == 2; }));
    EXPECT_EQ(recorded.started, QStringList({ "make", "tail" }));
    EXPECT_EQ(recorded.finished, QList<Monitor::Finished>({ { 4, 2, "make" } }));

    // Invalid UTF-8 drops its chunk; the next append is read normally.
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;\xff\xfe\n", QIODevice::Append));
    // A dropped chunk makes no callback, so the offset is the only sign that it was read.
    // Appending earlier could put the good line into the same chunk and lose it too.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return monitor->offset() == std::uint64_t(QFileInfo(path).size()); }));
    ASSERT_TRUE(TerminalTest::writeFile(path, "F;1;0;ok\r\n", QIODevice::Append));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return recorded.finished.size() == 2; }));
    // The carriage return before the line break is not part of the command.
    EXPECT_EQ(recorded.finished.last(), (Monitor::Finished { 1, 0, "ok" }));
    EXPECT_EQ(recorded.started.size(), 2);

    monitor->cancel();
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;after\n", QIODevice::Append));
    // Reading directly after the cancel shows that the silence is not just a file notification
    // that has yet to arrive.
    monitor->readNewEvents();
    Testing::drainPostedEvents();
    EXPECT_EQ(recorded.started.size(), 2) << "a cancelled monitor reports nothing";
}

TEST(TerminalCommandEventMonitor, ReadsLargeAppendsInBoundedChunksWithoutSplittingLines)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pane.log");
    ASSERT_TRUE(TerminalTest::writeFile(path, ""));
    Recorded recorded;
    auto monitor = recordingMonitor(path, recorded);
    ASSERT_TRUE(monitor);
    QByteArray bulk;
    int lines = 0;
    // The bulk is at least three chunks long, so one call has to loop, and a chunk may end in the
    // middle of a line.
    while (bulk.size() < 3 * Monitor::readChunkBytes) {
        bulk += "S;command number " + QByteArray::number(lines++) + "\n";
    }
    ASSERT_TRUE(TerminalTest::writeFile(path, bulk, QIODevice::Append));
    monitor->readNewEvents();
    // This must stop the test on a mismatch, since the loop below indexes up to the expected
    // count.
    ASSERT_EQ(recorded.started.size(), lines);
    for (int i = 0; i < lines; ++i)
        ASSERT_EQ(recorded.started[i], QStringLiteral("command number %1").arg(i));
}

// Output with no line break is not gathered without end: a line that outgrows the bound is
// dropped up to its break, whether the break comes in the same read or never.
TEST(TerminalCommandEventMonitor, DropsALineThatOutgrowsTheBound)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pane.log");
    ASSERT_TRUE(TerminalTest::writeFile(path, ""));
    Recorded recorded;
    auto monitor = recordingMonitor(path, recorded);
    ASSERT_TRUE(monitor);
    const QByteArray endless = "S;" + QByteArray(5 * Monitor::maximumLineBytes, 'x');
    // "S;" takes two bytes, so with the fill the line is exactly maximumLineBytes long, not
    // counting its break.
    const QByteArray longest = "S;" + QByteArray(Monitor::maximumLineBytes - 2, 'y') + "\n";
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;before\n" + endless + "\nS;after\n" + longest + endless, QIODevice::Append));
    monitor->readNewEvents();
    // Three lines survive: "before", "after" and the longest allowed one. Both endless runs
    // vanish, the one with a break and the one that ends the file.
    ASSERT_EQ(recorded.started.size(), 3);
    EXPECT_EQ(recorded.started[0], "before");
    EXPECT_EQ(recorded.started[1], "after");
    EXPECT_EQ(recorded.started[2], QString(Monitor::maximumLineBytes - 2, u'y')) << "a line of the bound is kept";

    // A dropped line at the end of the file is not carried into the next read.
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;next\n", QIODevice::Append));
    monitor->readNewEvents();
    EXPECT_EQ(recorded.started.last(), "next");
    // The offset counts dropped bytes too; otherwise they would be read again.
    EXPECT_EQ(monitor->offset(), std::uint64_t(QFileInfo(path).size()));
}

TEST(TerminalCommandEventMonitor, AMissingFileGetsNoMonitorAndATruncatedFileIsReadPastTheOldEnd)
{
    QTemporaryDir folder;
    EXPECT_EQ(Monitor::create(folder.filePath("missing.log")), nullptr);

    const QString path = folder.filePath("pane.log");
    // Eleven bytes, so the monitor starts at offset 11. The four bytes that replace them lie
    // wholly before it.
    ASSERT_TRUE(TerminalTest::writeFile(path, "0123456789\n"));
    Recorded recorded;
    auto monitor = recordingMonitor(path, recorded);
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;a\n"));
    monitor->readNewEvents();
    EXPECT_TRUE(recorded.started.isEmpty()) << "nothing past the old end yet";
    // Byte 11 is now the break that ends "S;b1234". The read therefore starts with an empty line,
    // which reports nothing, and goes on to "S;c".
    ASSERT_TRUE(TerminalTest::writeFile(path, "S;a\nS;b1234\nS;c\n"));
    monitor->readNewEvents();
    EXPECT_EQ(recorded.started, QStringList({ "c" })) << "only the bytes after the old end";
}

} // namespace
} // namespace Terminal
