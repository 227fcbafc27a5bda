/*
 * Builds branch trees from real git repositories and checks the rows, the caches and the number of
 * git commands used. Most set-up happens in BranchWorld, whose commits fix the ahead counts that
 * decide which branch is whose parent. buildTree() takes the caches of an earlier result, so a
 * test can feed one result into the next call and see what is worked out again. The recorder is
 * cleared between builds so that its counts belong to one build.
 */
#include "WorktreesTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using Kavrello::BranchNodeVM;
using Kavrello::WorktreesPanelStore;
using namespace WorktreesTesting;

namespace {

// main ← A (3 ahead) ← B (2 ahead of A, 5 of main); "same" at main's commit; "feature" (1
// ahead) with a pull request; A in a locked linked worktree, a detached worktree beside it.
struct BranchWorld : GitWorld {
    QString worktreeA = repository.sandbox() + "/wt-a";
    BranchWorld()
    {
        repository.write("README", "x\n");
        repository.commitAll("start");
        // Both branches are made at the first commit, before anything is added, so "same" stays
        // level with main.
        repository.git({ "branch", "same" });
        repository.git({ "branch", "A" });
        repository.commitOn("A", 3);
        // commitOn() has left A checked out, so B starts at A's tip and not at main.
        repository.git({ "branch", "B" });
        repository.commitOn("B", 2);
        // Without going back to main, "feature" would start from B and hang below it.
        repository.git({ "checkout", "-q", "main" });
        repository.git({ "branch", "feature" });
        repository.commitOn("feature", 1);
        // The main folder has to end on main, which the test expects to be the current branch.
        repository.git({ "checkout", "-q", "main" });
        // Git refuses a second checkout of a branch, so this works only while A is not checked out
        // in the main folder.
        repository.git({ "worktree", "add", "-q", worktreeA, "A" });
        repository.git({ "worktree", "lock", "--reason", "on a stick", worktreeA });
        repository.git({ "worktree", "add", "-q", "--detach", repository.sandbox() + "/wt-detached", "same" });
    }
};

TEST(WorktreesTreeBuild, BranchesHangFromTheBranchTheyLeftWithWorktreesLocksDiffsAndPullRequests)
{
    BranchWorld world;
    const auto result = WorktreesPanelStore::buildTree({ world.repository.url() }, {}, world.access("duplicates"));
    const auto rows = byBranch(result.nodes);
    // One row for each local branch; the two linked worktrees add none of their own.
    ASSERT_EQ(result.nodes.size(), 5) << branchNames(result.nodes).join(',').toStdString();
    EXPECT_EQ(result.nodes.first().branch, "main");

    const BranchNodeVM& main = rows["main"];
    EXPECT_TRUE(main.isTrunk && main.isCurrent && main.hasChildren && !main.isWorktree);
    EXPECT_EQ(main.depth, 0);
    EXPECT_EQ(main.worktreePath, world.repository.url());
    EXPECT_EQ(main.repoName, QFileInfo(world.repository.path()).fileName());

    struct Expected {
        const char* branch;
        qint64 depth;
        const char* parent;
        bool hasChildren;
    };
    for (const Expected& expected : { Expected { "A", 1, "main", true }, Expected { "B", 2, "A", false }, Expected { "same", 1, "main", false },
             Expected { "feature", 1, "main", false } }) {
        const BranchNodeVM& row = rows[expected.branch];
        EXPECT_EQ(row.depth, expected.depth) << expected.branch;
        EXPECT_EQ(row.parentBranch, QString(expected.parent)) << expected.branch;
        EXPECT_EQ(row.hasChildren, expected.hasChildren) << expected.branch;
        EXPECT_FALSE(row.isTrunk || row.isCurrent) << expected.branch;
    }
    // Children follow their parent, depth first.
    EXPECT_EQ(result.nodes.indexOf(rows["B"]), result.nodes.indexOf(rows["A"]) + 1);

    EXPECT_TRUE(rows["A"].isWorktree);
    EXPECT_EQ(rows["A"].worktreePath, QUrl::fromLocalFile(world.worktreeA));
    EXPECT_EQ(rows["A"].lockReason, QString("on a stick"));
    EXPECT_FALSE(rows["same"].isWorktree) << "a detached worktree holds no branch";
    EXPECT_EQ(rows["same"].worktreePath, std::nullopt);

    // Measured against the parent row: against main, B would also show what A added.
    EXPECT_TRUE(rows["B"].diffLoaded);
    EXPECT_EQ(rows["B"].additions, 1) << "B's own file, against A";
    EXPECT_TRUE(rows["same"].diffLoaded);
    // A loaded diff of zero differs from main's, which is not loaded because a trunk has no parent
    // to compare with.
    EXPECT_EQ(rows["same"].additions + rows["same"].deletions, 0);
    EXPECT_FALSE(main.diffLoaded);

    ASSERT_TRUE(rows["feature"].pr.has_value());
    EXPECT_EQ(rows["feature"].pr->number, 9) << "the later of two pull requests of one head";
    EXPECT_FALSE(rows["A"].pr.has_value());
}

TEST(WorktreesTreeBuild, ARebuildWithNothingMovedRunsNoCountOrDiffAndOneMovedBranchRecountsOnlyItsPairs)
{
    BranchWorld world;
    const auto first = WorktreesPanelStore::buildTree({ world.repository.url() }, {}, world.access());
    EXPECT_EQ(world.recorder.calls("rev-list").size(), 1) << "one walk of the history";
    // Each unordered pair is kept once: 5 * 4 / 2 = 10.
    EXPECT_EQ(first.caches.pair.size(), 10) << "five names, ten pairs";
    world.recorder.clear();
    const auto second = WorktreesPanelStore::buildTree({ world.repository.url() }, first.caches, world.access());
    EXPECT_EQ(world.recorder.calls("rev-list").size(), 0);
    EXPECT_EQ(world.recorder.calls("diff").size(), 0);
    EXPECT_EQ(second.nodes, first.nodes);

    // Committed in the linked worktree, where A is checked out. The empty commit moves A's tip
    // without changing a file.
    world.repository.git({ "commit", "-q", "--allow-empty", "-m", "moved" }, world.worktreeA);
    world.recorder.clear();
    const auto third = WorktreesPanelStore::buildTree({ world.repository.url() }, second.caches, world.access());
    EXPECT_EQ(world.recorder.calls("rev-list").size(), 1);
    // The ten old pairs stay in the cache and A's new tip adds one for each other branch: 10 + 4 =
    // 14.
    EXPECT_EQ(third.caches.pair.size(), 14) << "A against the four others";
    EXPECT_EQ(world.recorder.calls("diff").size(), 1) << "A against main; B's changes since it left A are the same";
}

TEST(WorktreesTreeBuild, ATrunkOnlyOnTheRemoteGivesAFlatListAndATrunkFoundByMergeBaseGivesATrunkRow)
{
    {
        GitWorld world;
        world.repository.write("README", "x\n");
        world.repository.commitAll("start");
        world.repository.addBareRemote();
        // origin/HEAD now names main as the trunk. The local main is renamed next, so the trunk is
        // left only on the remote.
        world.repository.git({ "remote", "set-head", "origin", "main" });
        world.repository.git({ "branch", "-m", "main", "work" });
        world.repository.git({ "branch", "other" });
        const auto nodes = WorktreesPanelStore::buildTree({ world.repository.url() }, {}, world.access()).nodes;
        ASSERT_EQ(nodes.size(), 2);
        for (const BranchNodeVM& node : nodes) {
            // The rows keep depth 1 although no trunk row stands above them.
            EXPECT_EQ(node.depth, 1);
            EXPECT_FALSE(node.isTrunk || node.hasChildren || node.diffLoaded || node.parentBranch);
        }
        EXPECT_TRUE(byBranch(nodes)["work"].isCurrent);
        // With no local trunk to hang branches from, no history is walked.
        EXPECT_EQ(world.recorder.calls("rev-list").size(), 0);
    }
    {
        GitWorld world;
        world.repository.write("README", "x\n");
        const QString start = world.repository.commitAll("start");
        world.repository.git({ "checkout", "-q", "-b", "work" });
        world.repository.commitOn("work", 1);
        // Allowed only because "work" is checked out; git does not delete the current branch.
        world.repository.git({ "branch", "-D", "main" });
        // The tag keeps the name main resolving to the first commit, although no branch has that
        // name any more.
        world.repository.git({ "tag", "main", start });
        const auto nodes = WorktreesPanelStore::buildTree({ world.repository.url() }, {}, world.access()).nodes;
        ASSERT_EQ(branchNames(nodes), (QStringList { "main", "work" }));
        EXPECT_TRUE(nodes[0].isTrunk && nodes[0].hasChildren);
        EXPECT_FALSE(nodes[0].isCurrent);
        // The trunk row has no branch behind it, so it carries no commit date, but it still points
        // at the repository's folder.
        EXPECT_EQ(nodes[0].committerDate, std::nullopt);
        EXPECT_EQ(nodes[0].worktreePath, world.repository.url());
        EXPECT_EQ(nodes[1].parentBranch, QString("main"));
        // The tag's commit is enough to compare with, so the diff is loaded as for a real trunk.
        EXPECT_TRUE(nodes[1].diffLoaded);
    }
}

TEST(WorktreesTreeBuild, TwoRootsOfOneRepositoryShowItOnceAndARootOutsideAnyShowsNothing)
{
    GitWorld world;
    world.repository.write("sub/file", "x\n");
    world.repository.commitAll("start");
    QTemporaryDir outside;
    // The subfolder and the top folder lead to the same repository, and the outside folder comes
    // first to show that it does not stop the others.
    const auto nodes = WorktreesPanelStore::buildTree(
        { QUrl::fromLocalFile(outside.path()), QUrl::fromLocalFile(world.repository.absolute("sub")), world.repository.url() }, {}, world.access())
                           .nodes;
    ASSERT_EQ(nodes.size(), 1);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(world.canonical(nodes[0].repoPath.toLocalFile()), world.canonical(world.repository.path()));
    EXPECT_EQ(nodes[0].id(), nodes[0].repoPath.path() + "|main");
}

} // namespace
