/*
 * Runs the worktree, branch, merge-base and diff-count methods of LocalGitService against real
 * temporary repositories and compares the answers with hashes, paths and numbers known from the
 * history just built. Each test shapes that history through the fixture's repository, then asks
 * the fixture's service, unwrapping results with await, expectValue or expectProcessError. The
 * repository helper starts git by itself, so its setup runs do not show up in the recorder, which
 * is read for what the service ran. Where a test counts runs, it clears the recorder just before
 * the calls it measures.
 */
#include "GitServiceTestSupport.h"

#include <QDir>

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

TEST(LocalGitWorktrees, AddsWorktreesUnderDotWorktreesAndKeepsThemOutOfStatus)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.commitAll("first");
    // The first three branches end in the same last part, login, so their worktrees compete for
    // one folder name; plain is kept for the nested case further down.
    repository.git({"branch", "feature/login"});
    repository.git({"branch", "other/login"});
    repository.git({"branch", "third/login"});
    repository.git({"branch", "plain"});
    QDir().mkpath(repository.absolute(".worktrees/login-3")); // taken: the third one skips it

    const QUrl first = expectValue(fixture.service.addWorktree("feature/login"));
    const QUrl second = expectValue(fixture.service.addWorktree("other/login"));
    const QUrl third = expectValue(fixture.service.addWorktree("third/login"));
    // The folder name is the branch's last part, with a number from 2 up when it is taken. The
    // first gets login and the second login-2; the third finds login, login-2 and the bare folder
    // login-3 in the way and ends at login-4.
    EXPECT_EQ(first.toLocalFile(), repository.absolute(".worktrees/login"));
    EXPECT_EQ(second.toLocalFile(), repository.absolute(".worktrees/login-2"));
    EXPECT_EQ(third.toLocalFile(), repository.absolute(".worktrees/login-4"));
    // Run from inside a worktree, the new one goes under that worktree's own top level.
    const QUrl plain = expectValue(LocalGitService(first, {std::nullopt, repository.environment()}).addWorktree("plain"));
    EXPECT_EQ(plain.toLocalFile(), repository.absolute(".worktrees/login/.worktrees/plain"));

    // The exclude pattern lands once, in the common git directory, and the main checkout shows
    // no untracked worktrees that staging everything could commit as embedded repositories.
    const QByteArray exclude = repository.read(".git/info/exclude");
    // Four worktrees have been added by now, one of them from inside another worktree, and the
    // pattern must still stand there once.
    EXPECT_EQ(exclude.count("/.worktrees/\n"), 1) << exclude.toStdString();
    EXPECT_EQ(repository.git({"status", "--porcelain", "--untracked-files=all"}), "");

    const QList<GitWorktreeListing> listings = await(fixture.service.listWorktrees());
    // The main checkout, three login worktrees and plain make five. The folder login-3 is not
    // among them, because git never registered it as a worktree.
    ASSERT_EQ(listings.size(), 5);
    EXPECT_TRUE(listings[0].isMain);
    EXPECT_EQ(listings[1].branch, "feature/login");
    const QHash<QString, QUrl> byBranch = await(fixture.service.worktreePathsByBranch());
    // Five worktrees on five different branches give five entries, the main checkout's own branch
    // included.
    EXPECT_EQ(byBranch.value("main"), repository.url());
    EXPECT_EQ(byBranch.value("other/login"), second);
    EXPECT_EQ(byBranch.size(), 5);

    // A branch git cannot check out again fails with git's text; an option-like name never
    // reaches git.
    fixture.recorder.clear();
    // feature/login is already checked out in the first worktree, so git itself refuses to add it
    // a second time.
    const GitProcessError busy = expectProcessError(fixture.service.addWorktree("feature/login"));
    EXPECT_EQ(busy.arguments.mid(0, 2), QStringList({"worktree", "add"}));
    EXPECT_FALSE(busy.stderr.isEmpty());
    const GitProcessError refused = expectProcessError(fixture.service.addWorktree("--detach"));
    // The exit code -1 stands for a refusal before any process ran, unlike the busy branch above,
    // where git ran and wrote to its error stream.
    EXPECT_EQ(refused.exitCode, -1);
    // The one recorded worktree run is the busy branch's attempt; the option-like name added none.
    EXPECT_TRUE(fixture.recorder.calls("worktree").size() == 1);
}

// The repository has one branch for most of this test, and it is renamed step by step, so each
// expected default depends on the refs present at that moment. Moving a step changes the answers
// after it.
TEST(LocalGitWorktrees, DefaultBranchAndLocalBranchRefs)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    EXPECT_EQ(await(fixture.service.defaultBranch()), std::nullopt); // no commit: no branch exists yet
    repository.commitAll("first");
    EXPECT_EQ(await(fixture.service.defaultBranch()), "main");
    // Renaming leaves no main behind, so the answer has to come from master.
    repository.git({"branch", "-m", "master"});
    EXPECT_EQ(await(fixture.service.defaultBranch()), "master");
    // With neither main nor master left and no origin, a branch called trunk is not taken as the
    // default.
    repository.git({"branch", "-m", "trunk"});
    EXPECT_EQ(await(fixture.service.defaultBranch()), std::nullopt);
    // origin's HEAD wins, even without a local branch of that name.
    repository.git({"update-ref", "refs/remotes/origin/develop", "HEAD"});
    // Both refs are written by hand, so no remote has to exist. The answer keeps the origin/
    // prefix because there is no local develop.
    repository.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/develop"});
    EXPECT_EQ(await(fixture.service.defaultBranch()), "origin/develop");

    // older stays on the first commit while trunk, still checked out, moves on to the second.
    repository.git({"branch", "older"});
    repository.commitAll("second");
    const QList<GitBranchRef> refs = await(fixture.service.localBranchRefs());
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(refs[0].name, "trunk");
    EXPECT_TRUE(refs[0].isHead);
    EXPECT_EQ(refs[1].name, "older");
    // The strict comparison holds because the repository helper moves its clock one second with
    // each git run, so the two commits cannot share a date.
    EXPECT_LT(*refs[1].committerDate, *refs[0].committerDate);

    // Outside a repository everything falls back.
    const LocalGitService outside(QUrl::fromLocalFile(repository.sandbox()), {std::nullopt, repository.environment()});
    EXPECT_TRUE(await(outside.listWorktrees()).isEmpty());
    EXPECT_TRUE(await(outside.worktreePathsByBranch()).isEmpty());
    EXPECT_TRUE(await(outside.localBranchRefs()).isEmpty());
    EXPECT_EQ(await(outside.defaultBranch()), std::nullopt);
    // The fallback for a diff base is the name HEAD rather than an empty value, and the zero diff
    // stat below still carries the base it was asked about.
    EXPECT_EQ(await(outside.diffBaseRef()), "HEAD");
    EXPECT_EQ(await(outside.worktreeDiffStat("main", QString("main"))), (GitWorktreeDiffStat{0, 0, QString("main")}));
}

// Builds develop two commits past root and then asks for the diff base from different branches.
// The recorded hashes root and developTip are the possible answers, next to the literal HEAD for
// trunk branches and for cases without a base.
TEST(LocalGitWorktrees, DiffBaseIsTheNearestTrunkMergeBase)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.commitAll("root");
    EXPECT_EQ(await(fixture.service.diffBaseRef()), "HEAD"); // on main
    const QString root = repository.git({"rev-parse", "HEAD"}).trimmed();
    repository.git({"branch", "develop"});
    repository.commitOn("develop", 2);
    // commitOn leaves develop checked out, so HEAD is develop's tip here.
    const QString developTip = repository.git({"rev-parse", "HEAD"}).trimmed();
    repository.git({"checkout", "-q", "-b", "release/1.0"});
    fixture.recorder.clear();
    // release/1.0 points at the same commit as develop, yet one git run is enough: the branch's
    // name settles the answer, and no merge base is looked up.
    EXPECT_EQ(await(fixture.service.diffBaseRef()), "HEAD");
    EXPECT_EQ(fixture.recorder.calls().size(), 1); // only the branch query

    // A feature branch off develop: develop's tip is 1 commit behind, main's root 3.
    repository.git({"checkout", "-q", "-b", "feature", "develop"});
    repository.commitOn("feature", 1);
    EXPECT_EQ(await(fixture.service.diffBaseRef()), developTip);
    // A feature branch off main's root: main's merge base is nearer; equal distance keeps main.
    repository.git({"checkout", "-q", "-b", "from-root", root});
    // One commit past root, this branch meets main at root with a distance of 1.
    repository.commitOn("from-root", 1);
    EXPECT_EQ(await(fixture.service.diffBaseRef()), root);
    // A detached HEAD has no branch name to start from, so the answer is HEAD although the commit
    // is the same as before.
    repository.git({"checkout", "-q", "--detach"});
    EXPECT_EQ(await(fixture.service.diffBaseRef()), "HEAD");

    // No trunk candidate at all.
    GitTestRepository lonely;
    // The switch happens before the first commit, while main is still unborn, so main never comes
    // into being in this repository.
    lonely.git({"checkout", "-q", "-b", "work"});
    lonely.commitAll("only");
    EXPECT_EQ(await(LocalGitService(lonely.url(), {std::nullopt, lonely.environment()}).diffBaseRef()), "HEAD");
}

TEST(LocalGitWorktrees, MergeBaseAheadBehindAndDiffStat)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("base.txt", "1\n2\n3\n");
    const QString base = repository.commitAll("base");
    repository.git({"checkout", "-q", "-b", "topic"});
    repository.write("base.txt", "1\nchanged\n3\nmore\n");
    // The length is given because the data starts with a zero byte, where a plain string literal
    // would end at once. That byte also makes git treat the file as binary.
    repository.write("image.bin", QByteArray("\0\1\2", 3));
    repository.commitAll("topic 1");
    // Nothing changed since the last commit, so this one is empty: it counts as a commit ahead but
    // adds no lines.
    repository.commitAll("topic 2");
    repository.git({"checkout", "-q", "main"});
    repository.write("main.txt", "m\n");
    repository.commitAll("main 1");

    EXPECT_EQ(await(fixture.service.mergeBase("main", "topic")), base);
    EXPECT_EQ(await(fixture.service.mergeBase("main", "nope")), std::nullopt);
    // The first number is what topic has and main lacks, its two commits; the second is main's one
    // commit since the base.
    EXPECT_EQ(await(fixture.service.aheadBehindCounts("topic", "main")), (std::pair<qint64, qint64>{2, 1}));
    EXPECT_EQ(await(fixture.service.aheadBehindCounts("main", "nope")), std::nullopt);
    // Binary files add nothing; the base's own later commits are not counted.
    EXPECT_EQ(await(fixture.service.worktreeDiffStat("topic", QString("main"))), (GitWorktreeDiffStat{2, 1, QString("main")}));
    // From here to the end of the test no git run may be recorded: a missing base, an empty branch
    // and option-like refs are all answered without git, with the given base handed back
    // unchanged.
    fixture.recorder.clear();
    EXPECT_EQ(await(fixture.service.worktreeDiffStat("topic", std::nullopt)), (GitWorktreeDiffStat{0, 0, std::nullopt}));
    EXPECT_EQ(await(fixture.service.worktreeDiffStat("", QString("main"))), (GitWorktreeDiffStat{0, 0, QString("main")}));
    // Refs that read as options never reach git.
    EXPECT_EQ(await(fixture.service.mergeBase("--all", "main")), std::nullopt);
    EXPECT_EQ(await(fixture.service.aheadBehindCounts("main", "-n1")), std::nullopt);
    EXPECT_EQ(await(fixture.service.worktreeDiffStat("topic", QString("--output=x"))), (GitWorktreeDiffStat{0, 0, QString("--output=x")}));
    EXPECT_TRUE(fixture.recorder.calls().isEmpty());
}

// Every pair's counts from one walk equal what git counts pair by pair: branches off branches, a
// merge, a branch at the tips' common ancestor, two names on one commit, names or commit ids.
TEST(LocalGitWorktrees, ExclusiveCommitCountsMatchGitsPairwiseCounts)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("a", "0\n");
    repository.commitAll("root");
    repository.git({"branch", "at-root"});
    repository.commitAll("main 1");
    repository.git({"branch", "topic"});
    repository.git({"branch", "same-as-topic"});
    // commitOn moves the branch it checks out and no other, so at-root stays at the root commit
    // and same-as-topic at "main 1".
    repository.commitOn("topic", 3);
    repository.git({"branch", "sub", "topic"});
    repository.commitOn("sub", 2);
    repository.commitOn("main", 2);
    repository.git({"checkout", "-q", "-b", "merged", "main"});
    // main and topic have both moved on, so this makes a true merge commit. Each changed a file
    // named after itself, so nothing conflicts, and --no-edit keeps git from opening an editor.
    repository.git({"merge", "-q", "--no-edit", "topic"});
    repository.commitOn("merged", 1);
    repository.git({"checkout", "-q", "main"});

    const QStringList names{"main", "at-root", "topic", "same-as-topic", "sub", "merged"};
    QStringList ids;
    for (const QString& name : names)
        ids << repository.git({"rev-parse", name}).trimmed();
    for (const QStringList& tips : {names, ids}) {
        fixture.recorder.clear();
        const std::optional<QList<qint64>> counts = await(fixture.service.exclusiveCommitCounts(tips));
        ASSERT_TRUE(counts.has_value());
        // Checked before the loop, whose aheadBehindCounts calls run git as well and would add to
        // the record.
        EXPECT_LE(fixture.recorder.calls().size(), 3) << "one walk, not a run per pair";
        const qsizetype n = names.size();
        // The counts form a flat table of n rows by n columns, where entry i * n + j is the number
        // of commits tip i has and tip j lacks. With n = 6, main (0) against merged (5) reads
        // entry 5, which is 0, and entry 30, which is 5: topic's three commits, the merge and one
        // more.
        for (qsizetype i = 0; i < n; ++i)
            for (qsizetype j = i + 1; j < n; ++j)
                EXPECT_EQ((std::pair{(*counts)[i * n + j], (*counts)[j * n + i]}), await(fixture.service.aheadBehindCounts(names[i], names[j])))
                    << names[i].toStdString() << "..." << names[j].toStdString();
    }
    // One tip that cannot be used, unknown or option-like, fails the whole request instead of
    // leaving a gap in the table.
    EXPECT_EQ(await(fixture.service.exclusiveCommitCounts({"main", "nope"})), std::nullopt);
    EXPECT_EQ(await(fixture.service.exclusiveCommitCounts({"main", "--all"})), std::nullopt);
    // A single tip gives a one-by-one table holding its count against itself.
    EXPECT_EQ(await(fixture.service.exclusiveCommitCounts({"main"})), (QList<qint64>{0}));
}
