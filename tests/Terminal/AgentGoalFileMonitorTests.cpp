/*
 * Drives a goal file monitor against real files in a temporary folder and checks which texts come
 * out of its onGoal callback. Tests write, rename or remove files, then call expectGoals, which
 * runs the event loop until enough reports have come and a second monitor has answered. Reports
 * pile up in `goals` for the length of a test, so an expectation names the whole history, not just
 * the newest goal.
 */
#include "Terminal/AgentGoalFileMonitor.h"

#include "../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using Terminal::AgentGoalFileMonitor;

namespace {

struct GoalFile : ::testing::Test {
    QTemporaryDir folder;
    QString path;
    QStringList goals;
    // Makes each fence text differ: marker2 stays in the folder, and a new monitor takes what it
    // finds there as known, so writing "fence 1" twice would report nothing the second time.
    int fences = 0;
    // Declared last, so it is destroyed first, while `goals` and the folder its callback and path
    // rely on still exist.
    std::unique_ptr<AgentGoalFileMonitor> monitor;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("session.goal");
    }

    void start()
    {
        monitor = AgentGoalFileMonitor::create(path);
        ASSERT_TRUE(monitor);
        monitor->onGoal = [this](const QString& goal) { goals << goal; };
    }

    // The default mode empties the file on opening; Append keeps the old text. The buffered text
    // reaches the file at the latest when `f` is destroyed.
    static void write(const QString& file, const QByteArray& text, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(mode));
        f.write(text);
    }

    // Waits for the reports to reach `count`; then lets any further event arrive, so a report that
    // should not come would show.
    void expectGoals(const QStringList& expected)
    {
        // A timeout is not checked here: the comparison at the end then shows which goals are
        // missing. For an empty list this returns at once and the fence does the waiting.
        Testing::processEventsUntil([&] { return goals.size() >= expected.size(); }, 5000);
        bool markerSeen = false;
        // A write to another file in the folder is a fence: once it is delivered, so is all before it.
        auto fence = AgentGoalFileMonitor::create(folder.filePath("marker2"));
        ASSERT_TRUE(fence);
        fence->onGoal = [&](const QString&) { markerSeen = true; };
        write(folder.filePath("marker2"), "fence " + QByteArray::number(++fences));
        ASSERT_TRUE(Testing::processEventsUntil([&] { return markerSeen; }));
        EXPECT_EQ(goals, expected);
    }
};

TEST_F(GoalFile, AGoalPresentAtTheStartIsKnownButNotReported)
{
    write(path, "  first goal\n");
    start();
    EXPECT_EQ(monitor->lastGoal(), QStringLiteral("first goal"));
    write(path, "first goal");
    write(path, "\n first goal \n\n");
    expectGoals({});
    // Outer white space is trimmed but the inner line break stays, so the report is
    // "second\ngoal".
    write(path, "second\ngoal\n");
    expectGoals({ "second\ngoal" });
}

TEST_F(GoalFile, CreatesTheFileAndReportsAppendsOnce)
{
    start();
    EXPECT_TRUE(QFile::exists(path));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    write(path, "fix");
    expectGoals({ "fix" });
    // The report carries the whole file, "fix the bug", not just the appended part.
    write(path, " the bug", QIODevice::Append);
    expectGoals({ "fix", "fix the bug" });
}

TEST_F(GoalFile, EmptyingTheFileKeepsTheLastGoal)
{
    start();
    write(path, "a goal");
    expectGoals({ "a goal" });
    // Emptying is no report and does not clear the last goal, so the same text written again is no
    // news.
    write(path, "");
    write(path, "a goal");
    expectGoals({ "a goal" });
    EXPECT_EQ(monitor->lastGoal(), QStringLiteral("a goal"));
}

TEST_F(GoalFile, FollowsThePathThroughRemovalAndReplacement)
{
    start();
    write(path, "one");
    expectGoals({ "one" });

    ASSERT_TRUE(QFile::remove(path));
    // Waiting first proves that the monitor made the file; an immediate write would create it
    // here.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return QFile::exists(path); })) << "an empty file is put back";
    write(path, "two");
    expectGoals({ "one", "two" });

    const QString other = folder.filePath("incoming");
    write(other, "three");
    // The path now names a different file, so a watch tied to the old one would miss "three".
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    expectGoals({ "one", "two", "three" });

    const QString away = folder.filePath("away");
    ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(away).constData()), 0);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return QFile::exists(path); }));
    write(path, "four");
    expectGoals({ "one", "two", "three", "four" });
}

TEST_F(GoalFile, ReadsAtMost64KiBAndIgnoresWhatIsNotText)
{
    start();
    write(path, QByteArray("\xff\xfe bad"));
    expectGoals({});
    // A goal far over the limit is cut at 64 KiB, not read whole; a cut character is dropped.
    QByteArray big(AgentGoalFileMonitor::maximumGoalBytes - 1, 'g');
    // The limit falls inside the two-byte é: maximumGoalBytes - 1 letters leave room for its first
    // byte alone, which is dropped, so the goal is one byte short of the limit.
    big += "\xc3\xa9 and the rest";
    big += QByteArray(1 << 20, 'x');
    // Moved into place whole, so no read sees half of it.
    const QString staged = folder.filePath("staged");
    write(staged, big);
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
    Testing::processEventsUntil([&] { return !goals.isEmpty(); });
    ASSERT_EQ(goals.size(), 1);
    EXPECT_EQ(goals[0], QString(AgentGoalFileMonitor::maximumGoalBytes - 1, QLatin1Char('g')));
}

TEST_F(GoalFile, StopsReportingWhenStoppedOrFailsWithoutAFolder)
{
    EXPECT_FALSE(AgentGoalFileMonitor::create(folder.filePath("missing/x.goal")));
    start();
    monitor->stop();
    EXPECT_FALSE(monitor->isWatching());
    write(path, "late");
    expectGoals({});
}

// Stopping takes away the file only when this monitor made it and it is still that empty file.
TEST_F(GoalFile, StoppingRemovesOnlyTheEmptyFileItMade)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> before; // runs before the monitor starts
        std::function<void(const QString&)> after; // runs before it stops
        bool kept;
    } cases[] = {
        { "made and left empty", {}, {}, false },
        { "there before", [](const QString& file) { write(file, ""); }, {}, true },
        { "given a goal", {}, [](const QString& file) { write(file, "a goal"); }, true },
        { "replaced by another empty file", {},
            [this](const QString& file) {
                // Empty like the one the monitor made, so its content cannot tell them apart; it
                // must still be kept.
                write(folder.filePath("other"), "");
                ASSERT_EQ(::rename(QFile::encodeName(folder.filePath("other")).constData(), QFile::encodeName(file).constData()), 0);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.before)
            c.before(path);
        start();
        // The event loop is not run between this change and stop().
        if (c.after)
            c.after(path);
        monitor->stop();
        EXPECT_EQ(QFile::exists(path), c.kept);
        monitor.reset();
        EXPECT_EQ(QFile::exists(path), c.kept) << "destruction after a stop removes nothing more";
    }
}

} // namespace
