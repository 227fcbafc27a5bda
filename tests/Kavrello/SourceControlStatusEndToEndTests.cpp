// What the Source Control tab says about a repository git refuses, in tolva's window on an X
// display with real git, clicks through the X server: a stage refused for another process's lock
// names the lock file.
#include "SourceControlWindowSupport.h"

#include <QFile>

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

} // namespace
} // namespace Kavrello::Testing
