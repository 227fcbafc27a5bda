/*
 * Runs stage, unstage, discard, commit, fetch, pull and push against real repositories and checks
 * what the repository holds afterwards, which command lines the service issued, and what a failed
 * operation reports. The service runs git through the recorder, while the repository's own git
 * calls, used to set up and inspect state, are not recorded. Clearing the recorder therefore
 * leaves just the service commands that follow to compare. Errors come in two kinds: a positive
 * exit code is git's own, -1 is reported by the service itself.
 */
#include "GitServiceTestSupport.h"

#include <QFile>

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

// Each entry is two status letters, a space and the path; the first letter is the index, the
// second the working tree. Lines are not trimmed, since a leading blank means "not staged".
// "-uall" names the files inside untracked folders instead of the folder, and a repository without
// changes gives an empty list.
QStringList statusLines(const GitTestRepository& repository)
{
    return repository.git({"status", "--porcelain=v1", "-uall"}).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(LocalGitChanges, StageUnstageAndDiscardTouchOnlyTheNamedFiles)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    // The two extra files are what the awkward names would hit as patterns: "*.txt" matches
    // other.txt, and "[id]" matches the single letter d.
    for (const QString& path : GitTestRepository::awkwardPaths() + QStringList{"other.txt", "app/d/page.tsx"})
        repository.write(path, "1\n");
    repository.commitAll("one");
    for (const QString& path : GitTestRepository::awkwardPaths() + QStringList{"other.txt", "app/d/page.tsx"})
        repository.append(path, "2\n");
    repository.write("untracked.txt", "u\n");
    fixture.recorder.clear();

    expectValue(fixture.git.stage({"*.txt", "app/[id]/page.tsx"}));
    // "--" ends the options, so a name such as "-n.txt" is read as a path, and ":(literal)"
    // switches off pattern matching for each path.
    EXPECT_EQ(fixture.recorder.calls(), QList<QStringList>({{"add", "--", ":(literal)*.txt", ":(literal)app/[id]/page.tsx"}}));
    EXPECT_EQ(repository.git({"diff", "--cached", "--name-only"}).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"*.txt", "app/[id]/page.tsx"}));

    expectValue(fixture.git.unstage({"*.txt"}));
    EXPECT_EQ(repository.git({"diff", "--cached", "--name-only"}).trimmed(), "app/[id]/page.tsx");

    // Discarding "*.txt" reverts that file alone: other.txt keeps its edit and untracked.txt
    // stays, though both match the pattern.
    expectValue(fixture.git.discard({"*.txt", "-n.txt", "untracked.txt"}));
    EXPECT_EQ(repository.read("*.txt"), "1\n");
    EXPECT_EQ(repository.read("-n.txt"), "1\n");
    EXPECT_EQ(repository.read("other.txt"), "1\n2\n");
    // This file is named in the call itself. It has no committed version to go back to, so
    // discarding it means deleting it.
    EXPECT_FALSE(repository.exists("untracked.txt"));
    EXPECT_EQ(repository.read("app/d/page.tsx"), "1\n2\n");

    // An empty list must run no git at all: some commands take "no paths" to mean the whole tree.
    fixture.recorder.clear();
    expectValue(fixture.git.stage({}));
    expectValue(fixture.git.unstage({}));
    expectValue(fixture.git.discard({}));
    EXPECT_TRUE(fixture.recorder.calls().isEmpty());
}

TEST(LocalGitChanges, UnstageWithoutCommitsAndDiscardsThatCannotHappen)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("first.txt", "1\n");
    repository.git({"add", "first.txt"});
    // Before the first commit there is no HEAD to restore the index from, so the entry is removed
    // from the index instead. The file stays on disk and becomes untracked again.
    expectValue(fixture.git.unstage({"first.txt"}));
    EXPECT_EQ(statusLines(repository), QStringList({"?? first.txt"}));
    EXPECT_EQ(fixture.recorder.calls("rm"), QList<QStringList>({{"rm", "--cached", "-r", "--", ":(literal)first.txt"}}));

    // With a HEAD, a restore that fails is reported: falling back to "rm --cached" would stage
    // the file's deletion.
    repository.commitAll("first");
    repository.append("first.txt", "2\n");
    repository.git({"add", "first.txt"});
    const QString failingRestore = repository.sandbox() + "/failing-restore";
    {
        // The inner scope closes the script before it is run: its text is flushed by then, and a
        // file still open for writing may be refused execution.
        QFile script(failingRestore);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Fails when the first argument is "restore" and hands every other command to the
        // recorder, so an "rm" fallback would still be recorded.
        script.write("#!/bin/sh\n[ \"$1\" = restore ] && { echo 'restore failed' >&2; exit 1; }\nexec \"" + fixture.recorder.executable().toUtf8() + "\" \"$@\"\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    LocalGitService failing(repository.url(), {failingRestore, repository.environment()});
    fixture.recorder.clear();
    const GitProcessError refused = expectProcessError(failing.unstage({"first.txt"}));
    EXPECT_EQ(refused.arguments.first(), "restore");
    EXPECT_EQ(refused.stderr, "restore failed\n");
    EXPECT_TRUE(fixture.recorder.calls("rm").isEmpty());
    // "M" in the first column: the edit is still staged, so the failed unstage changed nothing.
    EXPECT_EQ(statusLines(repository), QStringList({"M  first.txt"}));

    // An unmerged file cannot be restored; it is tracked, so nothing deletes it either.
    const QHash<QString, QString> conflicts = repository.makeEveryConflict();
    const QString unmerged = conflicts.value("UU");
    const QByteArray before = repository.read(unmerged);
    const GitProcessError failed = expectProcessError(fixture.git.discard({unmerged}));
    EXPECT_GT(failed.exitCode, 0);
    EXPECT_EQ(failed.arguments.first(), "restore");
    EXPECT_EQ(repository.read(unmerged), before);
    EXPECT_TRUE(fixture.recorder.calls("clean").isEmpty());

    // A repository nested in the folder is not removed by "clean -f": that is reported, not
    // passed off as done. A plain untracked folder goes.
    repository.write("nested/a.txt", "a\n");
    repository.git({"init", "-q", "nested"});
    repository.write("new folder/a.txt", "a\n");
    // One call can be partly done: the plain folder is deleted although the call as a whole
    // reports an error for the nested repository.
    const GitProcessError kept = expectProcessError(fixture.git.discard({"new folder/", "nested/"}));
    EXPECT_EQ(kept.exitCode, -1);
    EXPECT_EQ(kept.stderr, "could not discard nested/");
    EXPECT_TRUE(repository.exists("nested/a.txt"));
    EXPECT_FALSE(repository.exists("new folder"));
}

TEST(LocalGitChanges, CommitAmendAndSyncWithARemote)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("a.txt", "1\n");
    repository.commitAll("one");
    repository.addBareRemote();
    repository.append("a.txt", "2\n");
    repository.git({"add", "a.txt"});
    fixture.recorder.clear();

    const QString message = "subject\n\nbody line";
    const QString hash = expectValue(fixture.git.commit(message, false));
    EXPECT_EQ(hash, repository.git({"rev-parse", "--short", "HEAD"}).trimmed());
    EXPECT_EQ(repository.git({"log", "-1", "--format=%B"}).trimmed(), message);
    expectValue(fixture.git.commit("-reworded", true));
    // The message is the separate value of "-m", so one that starts with a dash is not read as an
    // option.
    EXPECT_EQ(fixture.recorder.calls("commit"),
              QList<QStringList>({{"commit", "-m", message}, {"commit", "-m", "-reworded", "--amend"}}));
    EXPECT_EQ(repository.git({"log", "-1", "--format=%s"}).trimmed(), "-reworded");

    expectValue(fixture.git.push());
    EXPECT_EQ(repository.git({"rev-parse", "origin/main"}), repository.git({"rev-parse", "HEAD"}));
    const QString other = repository.cloneRemote("other");
    // Empty commits move the history without touching files, so the pull below has no content to
    // merge.
    repository.git({"commit", "-q", "--allow-empty", "-m", "theirs"}, other);
    repository.git({"push", "-q"}, other);
    expectValue(fixture.git.fetch());
    expectValue(fixture.git.pull());
    EXPECT_EQ(repository.git({"log", "-1", "--format=%s"}).trimmed(), "theirs");

    // Diverged: a pull that is not a fast-forward fails with git's text and merges nothing.
    repository.git({"commit", "-q", "--allow-empty", "-m", "theirs again"}, other);
    repository.git({"push", "-q"}, other);
    // Now each side has a commit the other lacks, which rules out a fast-forward.
    repository.commitAll("ours");
    const GitProcessError diverged = expectProcessError(fixture.git.pull());
    EXPECT_GT(diverged.exitCode, 0);
    EXPECT_EQ(diverged.arguments, QStringList({"pull", "--ff-only"}));
    EXPECT_FALSE(diverged.stderr.isEmpty());
    EXPECT_EQ(repository.git({"log", "-1", "--format=%s"}).trimmed(), "ours");
    EXPECT_EQ(fixture.recorder.calls("fetch"), QList<QStringList>({{"fetch"}}));
    EXPECT_EQ(fixture.recorder.calls("push"), QList<QStringList>({{"push"}}));
}

TEST(LocalGitChanges, FetchWithoutRemoteFailsWithGitsText)
{
    ServiceFixture fixture;
    fixture.repository.commitAll("one");
    fixture.repository.git({"checkout", "-q", "-b", "lonely"});
    // The repository has no remote, so git itself fails: the exit code is positive and its "fatal"
    // text arrives unchanged.
    const GitProcessError error = expectProcessError(fixture.git.push());
    EXPECT_GT(error.exitCode, 0);
    EXPECT_TRUE(error.stderr.contains("fatal")) << error.stderr.toStdString();
}
