// The HEAD monitor on real repositories: what git's own commands report, and how a replaced or
// deleted reflog is followed.
#include "../../EventLoopTestSupport.h"

#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/AgentsNavigator/GitHeadMonitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Kavrello::GitHeadMonitor;

namespace {

struct MonitoredRepository {
    GitTestSupport::GitTestRepository repository;
    std::unique_ptr<GitHeadMonitor> monitor;
    QList<bool> reports;

    MonitoredRepository()
    {
        repository.write("a.txt", "a\n");
        repository.commitAll("first");
        repository.git({ "branch", "other" });
        monitor = GitHeadMonitor::create(QUrl::fromLocalFile(repository.absolute(".git")));
        if (monitor)
            monitor->onHeadMoved = [this](bool changed) { reports.append(changed); };
    }

    // Runs git and waits for the events it causes: the last report is the answer.
    QList<bool> after(const QStringList& arguments, int reportsExpected)
    {
        reports.clear();
        repository.git(arguments);
        Testing::processEventsUntil([&] { return reports.size() >= reportsExpected; }, 5000);
        // Anything else already queued arrives too.
        Testing::processEventsUntil([] { return false; }, 50);
        return reports;
    }
};

} // namespace

TEST(GitHeadMonitor, ACommitMovesHeadWithoutChangingWhatItNames)
{
    MonitoredRepository m;
    ASSERT_TRUE(m.monitor);
    m.repository.write("a.txt", "b\n");
    m.repository.git({ "add", "a.txt" });
    const QList<bool> reports = m.after({ "commit", "-m", "second" }, 1);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_FALSE(reports.contains(true));
}

TEST(GitHeadMonitor, EverySwitchAndDetachIsReportedOnce)
{
    MonitoredRepository m;
    ASSERT_TRUE(m.monitor);
    for (int run = 0; run < 100; ++run) {
        const QStringList arguments = run % 3 == 2 ? QStringList { "switch", "--detach", "main" }
            : run % 2 == 0                          ? QStringList { "switch", "other" }
                                                    : QStringList { "switch", "main" };
        const QList<bool> reports = m.after(arguments, 1);
        if (!Testing::processEventsUntil([&] { return m.reports.contains(true); }, 5000))
            FAIL() << "run " << run << " reported " << reports.size() << " times, never a change";
        EXPECT_EQ(m.reports.count(true), 1) << "run " << run;
    }
}

TEST(GitHeadMonitor, AReplacedOrDeletedReflogIsWatchedAgain)
{
    MonitoredRepository m;
    ASSERT_TRUE(m.monitor);
    // Expiring rewrites the reflog through a rename: re-armed, and a check that finds HEAD as it was.
    m.after({ "reflog", "expire", "--expire=now", "--all" }, 1);
    EXPECT_TRUE(m.monitor->isWatching());
    EXPECT_FALSE(m.reports.contains(true));
    EXPECT_TRUE(m.after({ "switch", "other" }, 2).contains(true));

    m.reports.clear();
    ASSERT_TRUE(QFile::remove(m.repository.absolute(".git/logs/HEAD")));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !m.reports.isEmpty(); }, 5000));
    EXPECT_TRUE(QFile::exists(m.repository.absolute(".git/logs/HEAD")));
    EXPECT_TRUE(m.monitor->isWatching());
    EXPECT_TRUE(m.after({ "switch", "main" }, 2).contains(true));
}

TEST(GitHeadMonitor, AMissingReflogIsCreatedAndAReleasedMonitorReportsNothing)
{
    GitTestSupport::GitTestRepository repository;
    repository.write("a.txt", "a\n");
    repository.commitAll("first");
    QFile::remove(repository.absolute(".git/logs/HEAD"));
    QList<bool> reports;
    auto monitor = GitHeadMonitor::create(QUrl::fromLocalFile(repository.absolute(".git")));
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(QFile::exists(repository.absolute(".git/logs/HEAD")));
    monitor->onHeadMoved = [&](bool changed) { reports.append(changed); };
    repository.git({ "branch", "x" });
    repository.git({ "switch", "x" });
    monitor.reset();
    Testing::processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(reports.isEmpty());
}

TEST(GitHeadMonitor, FindsTheGitDirectoryOfACheckout)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    auto file = [&](const QString& relative, const QByteArray& content) {
        QDir().mkpath(QFileInfo(root + "/" + relative).path());
        QFile out(root + "/" + relative);
        out.open(QIODevice::WriteOnly);
        out.write(content);
    };
    QDir().mkpath(root + "/main/.git");
    file("linked/.git", "gitdir: " + (root + "/main/.git/worktrees/linked").toUtf8() + "\n");
    file("sub/.git", "gitdir: ../main/.git/modules/sub\n");
    file("blank/.git", "gitdir:   \n");
    file("none/.git", "nothing here\n");
    QDir().mkpath(root + "/plain");
    struct Case {
        QString folder;
        std::optional<QString> gitDir;
    };
    const QList<Case> cases {
        { "main", root + "/main/.git" },
        { "linked", root + "/main/.git/worktrees/linked" },
        // Relative, as submodules write it: taken from the checkout, never from our own folder.
        { "sub", root + "/main/.git/modules/sub" },
        { "blank", std::nullopt },
        { "none", std::nullopt },
        { "plain", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto found = GitHeadMonitor::gitDirectory(QUrl::fromLocalFile(root + "/" + c.folder));
        EXPECT_EQ(found ? std::optional<QString>(found->toLocalFile()) : std::nullopt, c.gitDir) << c.folder.toStdString();
    }
}
