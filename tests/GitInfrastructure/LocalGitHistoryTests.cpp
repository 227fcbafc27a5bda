/*
 * Checks the log, the branch tree, checkout, branch creation and stashes against real
 * repositories. Set-up and inspection use the repository's own git calls, and the recorded
 * commands show how optional arguments are passed on or dropped. Names that look like options are
 * refused by the service with exit code -1 before git starts, whereas a positive exit code comes
 * from git.
 */
#include "GitServiceTestSupport.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

// Walks the tree depth first and flattens it. Folders add no entry of their own, since a leaf's
// full name already carries its path, as in "feature/login"; the current branch gets a "*".
QStringList leafNames(const GitBranchNode& node)
{
    QStringList names;
    for (const GitBranchNode& child : node.children) {
        if (child.kind == GitBranchKind::folder)
            names << leafNames(child);
        else
            names << child.fullName + (child.isCurrent ? "*" : "");
    }
    return names;
}

} // namespace

TEST(LocalGitHistory, LogAndBranchesWithRemotesAndTagsInTheirFolders)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.commitAll("one");
    repository.git({"tag", "v1"});
    repository.git({"tag", "release/2"});
    repository.addBareRemote();
    repository.git({"branch", "feature/login"});
    repository.git({"push", "-q", "origin", "feature/login"});
    repository.commitAll("two");
    fixture.recorder.clear();

    const QList<GitCommit> commits = expectValue(fixture.git.log(50));
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].subject, "two");
    // The second word of the first log command. value() yields an empty string if nothing was
    // recorded, so the check fails without reading out of range.
    EXPECT_EQ(fixture.recorder.calls("log").value(0).value(1), "--max-count=50");
    EXPECT_EQ(expectValue(fixture.git.log(1)).size(), 1);

    const QList<GitBranchNode> roots = expectValue(fixture.git.branches());
    // The roots have a fixed order: the current branch, then the folders of local branches, remote
    // branches and tags.
    ASSERT_EQ(roots.size(), 4);
    EXPECT_EQ(roots[0].fullName, "main");
    EXPECT_EQ(leafNames(roots[1]), QStringList({"feature/login", "main*"}));
    EXPECT_EQ(leafNames(roots[2]), QStringList({"origin/feature/login", "origin/main"}));
    EXPECT_EQ(leafNames(roots[3]), QStringList({"release/2", "v1"}));
    EXPECT_EQ(roots[2].children[0].kind, GitBranchKind::folder);

    // With a detached HEAD the first root is "HEAD" instead of a branch, and no local branch
    // carries the "*" any more.
    repository.git({"checkout", "-q", "--detach"});
    const QList<GitBranchNode> detached = expectValue(fixture.git.branches());
    EXPECT_EQ(detached[0].fullName, "HEAD");
    EXPECT_EQ(leafNames(detached[1]), QStringList({"feature/login", "main"}));
}

TEST(LocalGitHistory, CheckoutAndBranchCreation)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("notes", "1\n");
    repository.commitAll("one");
    repository.addBareRemote();
    // The branch is made and pushed in a second clone, so after the fetch this repository knows it
    // only as origin/from-remote.
    const QString other = repository.cloneRemote("other");
    repository.git({"checkout", "-q", "-b", "from-remote"}, other);
    repository.git({"push", "-q", "origin", "from-remote"}, other);
    repository.git({"fetch", "-q"});

    // The flag decides whether the new branch is checked out: false leaves "main" current, true
    // below switches to it.
    expectValue(fixture.git.createBranch("topic", false));
    EXPECT_EQ(repository.git({"branch", "--show-current"}).trimmed(), "main");
    expectValue(fixture.git.checkout("topic"));
    EXPECT_EQ(repository.git({"branch", "--show-current"}).trimmed(), "topic");
    expectValue(fixture.git.createBranch("feature/x", true));
    EXPECT_EQ(repository.git({"branch", "--show-current"}).trimmed(), "feature/x");
    // A branch only the remote has is created from it.
    expectValue(fixture.git.checkout("from-remote"));
    EXPECT_EQ(repository.git({"branch", "--show-current"}).trimmed(), "from-remote");

    // A name that is no branch but a file's never restores the file.
    repository.append("notes", "unsaved\n");
    // A plain "git checkout notes" falls back to the file of that name and would overwrite the
    // unsaved line with the staged version.
    EXPECT_GT(expectProcessError(fixture.git.checkout("notes")).exitCode, 0);
    EXPECT_EQ(repository.read("notes"), "1\nunsaved\n");
    EXPECT_EQ(repository.git({"branch", "--show-current"}).trimmed(), "from-remote");

    // Names that git would read as options are refused before it runs.
    fixture.recorder.clear();
    // The last name has blanks around it: they must not hide the leading dashes from the check.
    for (const GitProcessError& refused : {expectProcessError(fixture.git.checkout("-f")), expectProcessError(fixture.git.createBranch("--orphan", true)),
                                          expectProcessError(fixture.git.createBranch("-d", false)),
                                          expectProcessError(fixture.git.stashDrop("-q")),
                                          expectProcessError(fixture.git.stashApply(QString(" --index ")))}) {
        EXPECT_EQ(refused.exitCode, -1);
        EXPECT_TRUE(refused.stderr.startsWith("not a valid name")) << refused.stderr.toStdString();
    }
    EXPECT_TRUE(fixture.recorder.calls().isEmpty());
}

TEST(LocalGitHistory, StashesPushApplyPopAndDrop)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("a.txt", "1\n");
    repository.commitAll("one");
    EXPECT_TRUE(expectValue(fixture.git.stashes()).isEmpty());

    repository.append("a.txt", "2\n");
    repository.write("new.txt", "n\n");
    fixture.recorder.clear();
    // The message is trimmed, and the flag adds untracked files, which is why new.txt leaves the
    // working tree. A message of blanks alone counts as none, so the second push has no "-m".
    expectValue(fixture.git.stashPush(QString("  my work  "), true));
    EXPECT_FALSE(repository.exists("new.txt"));
    repository.append("a.txt", "3\n");
    expectValue(fixture.git.stashPush(QString("   "), false));
    EXPECT_EQ(fixture.recorder.calls("stash"), QList<QStringList>({{"stash", "push", "--include-untracked", "-m", "my work"},
                                                                   {"stash", "push"}}));

    // The newest stash comes first, so entry 0 is the one without a message.
    const QList<GitStashEntry> stashes = expectValue(fixture.git.stashes());
    ASSERT_EQ(stashes.size(), 2);
    EXPECT_EQ(stashes[0].branch, "main");
    // The branch is filled in for the stash git named itself. One with a message keeps git's whole
    // text, "On main: my work", and has no branch.
    EXPECT_EQ(stashes[1], (GitStashEntry{"stash@{1}", std::nullopt, "On main: my work"}));

    fixture.recorder.clear();
    expectValue(fixture.git.stashApply(std::nullopt));
    // Without a name the newest stash is applied. The first push had put the file back to "1", so
    // this stash holds "1 3" without the 2. Applying keeps the entry in the list.
    EXPECT_EQ(repository.read("a.txt"), "1\n3\n");
    // Undoes the applied edit first: git refuses to pop a stash over local changes to the same
    // file.
    repository.git({"checkout", "--", "a.txt"});
    // Popping entry 1 leaves the number of entry 0 unchanged, so the drop that follows still finds
    // it.
    expectValue(fixture.git.stashPop(QString(" stash@{1} ")));
    EXPECT_TRUE(repository.exists("new.txt"));
    expectValue(fixture.git.stashDrop("stash@{0}"));
    EXPECT_TRUE(expectValue(fixture.git.stashes()).isEmpty());
    // The listing at the end comes from the emptiness check just above. Its format puts the
    // control character 0x1f between name and text, since the text itself can contain blanks and
    // colons.
    EXPECT_EQ(fixture.recorder.calls("stash"), QList<QStringList>({{"stash", "apply"},
                                                                   {"stash", "pop", "stash@{1}"},
                                                                   {"stash", "drop", "stash@{0}"},
                                                                   {"stash", "list", "--format=%gd%x1f%gs"}}));
}
