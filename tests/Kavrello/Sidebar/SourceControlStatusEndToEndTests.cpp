// What the Source Control tab says about a repository git refuses, in tolva's window on an X
// display with real git, clicks through the X server: a stage refused for another process's lock
// names the lock file, a repository git will not read is named with git's reason, and a save's
// temporary file that git saw just before it went is never listed.
#include "SourceControlWindowSupport.h"

#include <QAbstractItemView>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace Kavrello::Testing {
namespace {

using GitTestSupport::GitTestRepository;

// A repository whose one file is changed, entered by the window's shell.
class SourceControlStatus : public SourceControlWindow {
protected:
    void SetUp() override
    {
        SourceControlWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("first"));
        repository.write(QStringLiteral("a.txt"), "two\n");
    }

    GitTestRepository repository;
};

// git lists the folder in the moment a save's temporary file is still there, and the save has
// renamed it away by the time the listing is read: the tab shows the file the user changed, never
// the one already gone. Here git's status is the moment: the file is gone once it has looked.
class SourceControlWhileASaveEnds : public SourceControlStatus {
protected:
    void prepareOptions(KavrelloApplication::Options& options) override
    {
        SourceControlStatus::prepareOptions(options);
        useGitWrapper(options, wrapperFolder,
            QStringLiteral("\"$git\" \"$@\"\nstatus=$?\n"
                           "for argument in \"$@\"; do [ \"$argument\" = status ] && rm -f '%1'; done\n"
                           "exit $status\n")
                .arg(temporary()));
    }
    // This process's save of a.txt, as its temporary file is named.
    QString temporaryName() const { return QStringLiteral(".a.txt.tolva-%1-aB3dE9").arg(::getpid()); }
    QString temporary() const { return repository.absolute(temporaryName()); }
    // What the tab's list shows, row by row.
    QStringList shownRows() const
    {
        QStringList rows;
        const QAbstractItemView* list = changeList();
        for (int row = 0; list && list->isVisible() && row < list->model()->rowCount(); ++row)
            rows << list->model()->index(row, 0).data(Qt::DisplayRole).toString();
        return rows;
    }

    QTemporaryDir wrapperFolder;
};

TEST_F(SourceControlWhileASaveEnds, ATemporaryFileGoneSinceGitListedItIsNeverShown)
{
    QFile file(temporary());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    ASSERT_NO_FATAL_FAILURE(showTab(WorkspacePanelDomain::WorkspacePanelTab::sourceControl));
    bool shownGone = false;
    const auto look = [&] {
        const QStringList rows = shownRows();
        shownGone = shownGone || rows.contains(temporaryName());
        return rows;
    };
    ASSERT_TRUE(untilWithTimers([&] { return look().contains(QStringLiteral("a.txt")) && !QFile::exists(temporary()); }))
        << shownRows().join(u',').toStdString();
    // And through the refreshes that follow: the tab is watched for another 1.5 s.
    untilWithTimers([&] {
        look();
        return false;
    }, 1500);
    EXPECT_FALSE(shownGone);
    EXPECT_TRUE(look().contains(QStringLiteral("a.txt")));
}

// Staging while another git process holds the index's lock fails, and the tab says why in git's
// words from their first line: the lock file it could not create, then what to do about it.
TEST_F(SourceControlStatus, AStageRefusedForALockNamesTheLockFile)
{
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    ASSERT_NO_FATAL_FAILURE(showSourceControl(1));
    QFile lock(repository.absolute(QStringLiteral(".git/index.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    ASSERT_TRUE(clickCheckBox(QStringLiteral("a.txt")));
    ASSERT_TRUE(untilWithTimers([&] { return shownStatus().startsWith(QStringLiteral("Stage failed")); })) << shownStatus().toStdString();
    const QStringList lines = shownStatus().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("fatal: Unable to create '%1/.git/index.lock': File exists.").arg(repository.path()));
    EXPECT_EQ(lines.last(), QStringLiteral("remove the file manually to continue."));
}

// A repository git will not read is no missing repository: the tab names it, says git cannot
// read it and gives git's reason, for an index git cannot parse and for a folder another user
// owns, where the reason ends with the safe.directory command git gives.
TEST_F(SourceControlStatus, ARepositoryGitRefusesIsNamedWithGitsReason)
{
    struct Case {
        const char* what;
        std::function<bool(const GitTestRepository&)> spoil;
        std::function<QStringList(const GitTestRepository&)> reason;
    };
    const Case cases[] = {
        { "an index git cannot read",
            [](const GitTestRepository& spoiled) {
                QFile index(spoiled.absolute(QStringLiteral(".git/index")));
                return index.open(QIODevice::WriteOnly | QIODevice::Truncate) && index.write(QByteArray(100, 'x')) == 100;
            },
            [](const GitTestRepository&) { return QStringList { QStringLiteral("fatal: index file corrupt") }; } },
        { "a folder another user owns",
            [](const GitTestRepository& spoiled) {
                return geteuid() == 0 && QProcess::execute(QStringLiteral("chown"), { QStringLiteral("-R"), QStringLiteral("12345:12345"), spoiled.path() }) == 0;
            },
            [](const GitTestRepository& spoiled) {
                return QStringList { QStringLiteral("fatal: detected dubious ownership in repository at '%1'").arg(spoiled.path()),
                    QStringLiteral("To add an exception for this directory, call:"),
                    QStringLiteral("git config --global --add safe.directory %1").arg(spoiled.path()) };
            } },
    };
    bool skipped = false;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        GitTestRepository spoiled;
        spoiled.write(QStringLiteral("a.txt"), "one\n");
        spoiled.commitAll(QStringLiteral("first"));
        if (!each.spoil(spoiled)) {
            skipped = true;
            continue;
        }
        // The shell has the keys for the cd.
        ASSERT_TRUE(click(focusedView()));
        ASSERT_TRUE(untilWithTimers([&] { return focusedView()->hasFocus(); }));
        ASSERT_NO_FATAL_FAILURE(enter(spoiled));
        ASSERT_NO_FATAL_FAILURE(showTab(WorkspacePanelDomain::WorkspacePanelTab::sourceControl));
        const QStringList reason = each.reason(spoiled);
        EXPECT_TRUE(untilWithTimers([&] { return shownStatus().endsWith(reason.join(u'\n')); }))
            << shownStatus().toStdString();
        const auto shows = [&](const QString& text) {
            const auto labels = panelHost().findChildren<QLabel*>();
            return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) { return label->isVisible() && label->text() == text; });
        };
        EXPECT_TRUE(shows(QStringLiteral("repo")));
        EXPECT_TRUE(shows(QStringLiteral("Git cannot read this repository")));
        EXPECT_FALSE(shows(QStringLiteral("No repository")));
        EXPECT_FALSE(shows(QStringLiteral("0 changed files")));
    }
    if (skipped)
        GTEST_SKIP() << "a folder of another owner needs root to make";
}

} // namespace
} // namespace Kavrello::Testing
