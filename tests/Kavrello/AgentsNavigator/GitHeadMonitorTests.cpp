// The HEAD monitor on real repositories: what git's own commands report, how a replaced or
// deleted reflog is followed, and that it never writes into the git directory it watches.
#include "../../EventLoopTestSupport.h"

#include "GitInfrastructure/GitEnvironment.h"
#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/AgentsNavigator/GitHeadMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

TEST(GitHeadMonitor, AReplacedReflogIsWatchedAgainAndADeletedOneIsLeftForGitToMake)
{
    MonitoredRepository m;
    ASSERT_TRUE(m.monitor);
    // Expiring rewrites the reflog through a rename: re-armed, and a check that finds HEAD as it was.
    m.after({ "reflog", "expire", "--expire=now", "--all" }, 1);
    EXPECT_TRUE(m.monitor->isWatchingReflog());
    EXPECT_FALSE(m.reports.contains(true));
    EXPECT_TRUE(m.after({ "switch", "other" }, 2).contains(true));

    // Deleted: nothing is made in its place, and HEAD is still followed.
    m.reports.clear();
    const QString reflog = m.repository.absolute(".git/logs/HEAD");
    ASSERT_TRUE(QFile::remove(reflog));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !m.monitor->isWatchingReflog(); }, 5000));
    Testing::processEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(QFile::exists(reflog));
    EXPECT_TRUE(m.monitor->isWatching());
    // The switch makes the reflog again: it is watched from then on.
    EXPECT_TRUE(m.after({ "switch", "main" }, 1).contains(true));
    EXPECT_TRUE(QFile::exists(reflog));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return m.monitor->isWatchingReflog(); }, 5000));
    m.repository.write("a.txt", "c\n");
    m.repository.git({ "add", "a.txt" });
    const QList<bool> reports = m.after({ "commit", "-m", "third" }, 1);
    EXPECT_FALSE(reports.isEmpty()) << "a commit after the reflog came back is reported";
    EXPECT_FALSE(reports.contains(true));
}

TEST(GitHeadMonitor, AMissingReflogIsWaitedForNeverMadeAndAReleasedMonitorReportsNothing)
{
    GitTestSupport::GitTestRepository repository;
    repository.write("a.txt", "a\n");
    repository.commitAll("first");
    ASSERT_TRUE(QDir(repository.absolute(".git/logs")).removeRecursively());
    QList<bool> reports;
    auto monitor = GitHeadMonitor::create(QUrl::fromLocalFile(repository.absolute(".git")));
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(QFileInfo::exists(repository.absolute(".git/logs")));
    monitor->onHeadMoved = [&](bool changed) { reports.append(changed); };
    // HEAD replaced without a reflog is still seen.
    repository.git({ "branch", "x" });
    repository.git({ "switch", "x" });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return reports.contains(true); }, 5000));
    // git made the reflog (and its folder) as it switched: watched now.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return monitor->isWatchingReflog(); }, 5000));

    reports.clear();
    repository.git({ "switch", "main" });
    monitor.reset();
    Testing::processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(reports.isEmpty());
}

// git removes a worktree's own git directory file by file; a monitor of that directory must not
// put anything back, or git fails on a folder that is not empty and leaves it behind.
TEST(GitHeadMonitor, RemovingAWatchedWorktreeSucceedsAndLeavesNothingBehind)
{
    GitTestSupport::GitTestRepository repository;
    repository.write("a.txt", "a\n");
    repository.commitAll("first");
    repository.git({ "worktree", "add", "-q", "-b", "b", ".worktrees/b" });
    const QString gitDir = repository.absolute(".git/worktrees/b");
    ASSERT_TRUE(QFileInfo::exists(gitDir + "/logs/HEAD"));
    auto monitor = GitHeadMonitor::create(QUrl::fromLocalFile(gitDir));
    ASSERT_TRUE(monitor);
    QList<bool> reports;
    monitor->onHeadMoved = [&](bool changed) { reports.append(changed); };

    // git runs while the monitor answers what it does, as it would from another pane.
    QProcess git;
    git.setProcessEnvironment(GitInfrastructure::GitEnvironment::forGit(repository.environment()));
    git.setWorkingDirectory(repository.path());
    git.start("git", { "worktree", "remove", ".worktrees/b" });
    ASSERT_TRUE(git.waitForStarted());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return git.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    // Every event of the removal handled: the monitor has nothing left to watch.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return !monitor->isWatching(); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(gitDir)) << "left behind: " << QDir(gitDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(repository.absolute(".worktrees/b")));
    EXPECT_EQ(repository.git({ "worktree", "list", "--porcelain" }).count("worktree "), 1);
}

// A checkout that goes, by git or by deleting its folder (git's record of it left behind), names
// nothing any more: reported once, and nothing of it is watched afterwards.
TEST(GitHeadMonitor, AWorktreeThatGoesIsReportedOnce)
{
    struct Case {
        const char* name;
        std::function<void(const GitTestSupport::GitTestRepository&, const QString& folder)> remove;
    };
    const Case cases[] = {
        { "git worktree remove", [](const auto& repository, const QString& folder) { repository.git({ "worktree", "remove", folder }); } },
        { "folder deleted", [](const auto&, const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        GitTestSupport::GitTestRepository repository;
        repository.write("a.txt", "a\n");
        repository.commitAll("first");
        repository.git({ "worktree", "add", "-q", "-b", "b", ".worktrees/b" });
        const QString folder = repository.absolute(".worktrees/b");
        // Held open as a shell working in it holds it: the folder's own deletion is not reported
        // while it is.
        const int held = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        auto monitor = GitHeadMonitor::create(QUrl::fromLocalFile(repository.absolute(".git/worktrees/b")), QUrl::fromLocalFile(folder));
        ASSERT_TRUE(monitor);
        QList<bool> reports;
        monitor->onHeadMoved = [&](bool changed) { reports.append(changed); };

        each.remove(repository, folder);
        EXPECT_TRUE(Testing::processEventsUntil([&] { return reports.contains(true); }, 5000)) << reports.size();
        Testing::processEventsUntil([] { return false; }, 100);
        EXPECT_EQ(reports.count(true), 1);
        EXPECT_FALSE(monitor->isWatching());
    }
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
