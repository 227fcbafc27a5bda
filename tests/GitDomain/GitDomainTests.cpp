/*
 * Pins down the plain values of the Git domain: the texts and JSON they are written as, what makes
 * two of them equal, and the messages an error gives. Values are built in memory and no repository
 * is touched, so a failure here points at the value types and not at a Git run. The tests share
 * nothing but the resource helper and can run in any order. Where many inputs follow one rule, a
 * table of cases holds them, and a failing row is named by its own text.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "GitDomain/GitBranchKind.h"
#include "GitDomain/GitBranchNode.h"
#include "GitDomain/GitCommand.h"
#include "GitDomain/GitCommit.h"
#include "GitDomain/GitDiffLineKind.h"
#include "GitDomain/GitDiffTabReference.h"
#include "GitDomain/GitError.h"
#include "GitDomain/GitRepositoryWatchReason.h"
#include "GitDomain/GitWorkspaceSnapshot.h"
#include "GitDomain/GitWorktreeDiffStat.h"
#include "GitDomain/GitWorktreeListing.h"

using namespace GitDomain;

namespace {

// Fields other than these three keep their defaults, so two resources made from the same arguments
// are equal and a later change to one field is the only difference between them.
GitChangedResource resource(QString path, GitResourceGroup group, GitChangeStatus status = GitChangeStatus::modified)
{
    GitChangedResource result;
    result.path = std::move(path);
    result.group = group;
    result.status = status;
    return result;
}

} // namespace

TEST(GitStatusValues, ChangeStatusLettersBadgesAndUnknownTexts)
{
    // The badge is read only for a row that has a status; rows expecting std::nullopt leave it
    // empty.
    struct Case {
        const char16_t* raw;
        std::optional<GitChangeStatus> status;
        const char* badge;
    };
    // Raw text and badge are separate alphabets. "!" is the raw text of ignored but the badge of
    // conflict, whose raw text is "U", and ignored shows "I". A badge must therefore never be
    // parsed back as a status: "I" gives nothing. Matching is exact, so a lower-case "m" and a
    // doubled "MM" give nothing either.
    const Case cases[] = {
        {u"M", GitChangeStatus::modified, "M"}, {u"A", GitChangeStatus::added, "A"},
        {u"D", GitChangeStatus::deleted, "D"},  {u"R", GitChangeStatus::renamed, "R"},
        {u"C", GitChangeStatus::copied, "C"},   {u"T", GitChangeStatus::typeChanged, "T"},
        {u"?", GitChangeStatus::untracked, "?"}, {u"!", GitChangeStatus::ignored, "I"},
        {u"U", GitChangeStatus::conflict, "!"}, {u"I", std::nullopt, ""},
        {u"m", std::nullopt, ""},               {u"MM", std::nullopt, ""},
        {u"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto status = fromRawValue<GitChangeStatus>(QStringView(c.raw));
        // Ends the test at the first wrong row, since the round trips below would only compare
        // against a status the row does not expect.
        ASSERT_EQ(status, c.status) << QString::fromUtf16(c.raw).toStdString();
        if (status) {
            EXPECT_EQ(badge(*status), QString::fromLatin1(c.badge));
            EXPECT_EQ(rawValue(*status), QString::fromUtf16(c.raw));
            // Goes out to JSON and back, so the writer and the reader have to agree on the text.
            EXPECT_EQ(gitChangeStatusFromJson(toJson(*status)), status);
        }
    }
    // The words are compared by case, and a conflict kind is written as its name: the two-letter
    // code "UD" that git status prints for the same state is not accepted here.
    EXPECT_EQ(fromRawValue<GitResourceGroup>(u"staged"), GitResourceGroup::staged);
    EXPECT_EQ(fromRawValue<GitResourceGroup>(u"Staged"), std::nullopt);
    EXPECT_EQ(fromRawValue<GitConflictKind>(u"deletedByThem"), GitConflictKind::deletedByThem);
    EXPECT_EQ(fromRawValue<GitConflictKind>(u"UD"), std::nullopt);
    EXPECT_EQ(fromRawValue<GitBranchKind>(u"folder"), GitBranchKind::folder);
    EXPECT_EQ(fromRawValue<GitDiffLineKind>(u"meta"), std::nullopt);
    // Sets of collapsed groups and of statuses hold them.
    const QSet<GitResourceGroup> collapsed{GitResourceGroup::staged, GitResourceGroup::staged, GitResourceGroup::untracked};
    EXPECT_EQ(collapsed.size(), 2);
    EXPECT_EQ(QSet<GitChangeStatus>({GitChangeStatus::added, GitChangeStatus::conflict}).size(), 2);
    // The sequence of the groups is part of what is promised, not only their number; conflicts
    // come first.
    QStringList order;
    for (GitResourceGroup group : allGitResourceGroups)
        order << rawValue(group);
    EXPECT_EQ(order, QStringList({"conflicts", "staged", "changes", "untracked"}));
}

TEST(GitStatusValues, SnapshotViewsKeepOrderAndIdsTellGroupsApart)
{
    // A default snapshot has to answer every view with an empty list, without any setup.
    GitStatusSnapshot empty;
    EXPECT_FALSE(empty.hasChanges());
    EXPECT_FALSE(empty.hasConflicts());
    EXPECT_TRUE(empty.conflicts().isEmpty() && empty.staged().isEmpty() && empty.changes().isEmpty() && empty.untracked().isEmpty());

    GitStatusSnapshot snapshot;
    // The same path stands in two groups, as happens when a file is staged and then edited again,
    // so a path alone cannot identify an entry. The id puts the group in front for that reason.
    // The last path holds a colon of its own, so only the first colon of "untracked:new:file"
    // separates group from path.
    snapshot.resources = {resource("src/app/config.json", GitResourceGroup::staged),
                          resource("b.txt", GitResourceGroup::changes),
                          resource("src/app/config.json", GitResourceGroup::changes),
                          resource("new:file", GitResourceGroup::untracked, GitChangeStatus::untracked)};
    EXPECT_TRUE(snapshot.hasChanges());
    EXPECT_FALSE(snapshot.hasConflicts());
    ASSERT_EQ(snapshot.changes().size(), 2);
    // Each view keeps the order of resources: b.txt was listed before config.json and stays first,
    // with no sorting by path.
    EXPECT_EQ(snapshot.changes()[0].path, "b.txt");
    EXPECT_EQ(snapshot.staged()[0].id(), "staged:src/app/config.json");
    EXPECT_EQ(snapshot.changes()[1].id(), "changes:src/app/config.json");
    EXPECT_EQ(snapshot.untracked()[0].id(), "untracked:new:file");
    // An id is recognised without being built, and only the whole id matches.
    for (const GitChangedResource& each : snapshot.resources)
        EXPECT_TRUE(each.hasID(each.id())) << each.id().toStdString();
    // Near misses, each for one shortcut a comparison might take: another group with the same
    // path, one character too few, one too many, the group alone, a wrong separator at the right
    // length, and nothing at all.
    for (const char* other : {"changes:src/app/config.json", "staged:src/app/config.jso", "staged:src/app/config.jsonx",
                              "staged", "stagedXsrc/app/config.json", ""})
        EXPECT_FALSE(snapshot.staged()[0].hasID(QString::fromLatin1(other))) << other;

    // Only the conflict differs from the source here, while path, group and status stay the same,
    // so equality has to look at it.
    GitChangedResource withConflict = snapshot.resources[0];
    withConflict.conflict = GitConflict{"src/app/config.json", GitConflictKind::bothModified, "U", "U"};
    EXPECT_NE(withConflict, snapshot.resources[0]);

    // The reason text takes part in equality, so a repository that becomes unavailable for another
    // reason counts as a changed state.
    EXPECT_NE(GitRepositoryState::unavailable("a"), GitRepositoryState::unavailable("b"));
    EXPECT_EQ(GitRepositoryState::unavailable("a"), GitRepositoryState::unavailable("a"));
    EXPECT_NE(GitRepositoryState::active(), GitRepositoryState::notRepository());
}

TEST(GitStatusValues, WorkspaceSnapshotAndRepositoryIdEncoding)
{
    // Emptiness is about sections, not resources: one section without a single change already
    // makes the workspace non-empty, although allResources() still gives nothing.
    GitWorkspaceSnapshot workspace;
    EXPECT_TRUE(workspace.isEmpty());
    GitRepositorySection quiet;
    quiet.id = GitRepositoryID{"abc"};
    workspace.sections << quiet;
    EXPECT_FALSE(workspace.isEmpty());
    EXPECT_TRUE(workspace.allResources().isEmpty());
    GitRepositorySection busy;
    busy.snapshot.resources = {resource("x", GitResourceGroup::changes), resource("y", GitResourceGroup::staged)};
    // Adding the section twice shows that resources are strung together without removing
    // duplicates: 0 from quiet and 2 from each busy section make 4.
    workspace.sections << busy << busy;
    EXPECT_EQ(workspace.allResources().size(), 4);

    // The id is written as a bare string, and reads back equal.
    const QJsonDocument document(QJsonArray{GitRepositoryID{"abc"}.toJson()});
    EXPECT_EQ(document.toJson(QJsonDocument::Compact), "[\"abc\"]");
    EXPECT_EQ(GitRepositoryID::fromJson(document.array().at(0)), GitRepositoryID{"abc"});
    // A JSON value that is not a string gives no id, rather than an id with empty text.
    EXPECT_EQ(GitRepositoryID::fromJson(QJsonValue(3)), std::nullopt);
    // Used as a hash key, the id needs a hash that agrees with its equality; a second, separately
    // built id has to find the entry.
    QHash<GitRepositoryID, int> byId{{GitRepositoryID{"abc"}, 1}};
    EXPECT_EQ(byId.value(GitRepositoryID{"abc"}), 1);
}

TEST(GitDiffValues, TabReferenceKeyTitleAndUrl)
{
    // The last column is the URL path in its percent-encoded form, which begins with a slash that
    // the key does not have.
    struct Case {
        GitDiffTabReference reference;
        const char* key;
        const char* title;
        const char* encodedPath;
    };
    // A commit key leaves out a missing parent together with its colon, giving "commit:C:a.txt".
    // The title uses the last path component that has text, so "dir/sub/" becomes "sub diff". The
    // characters "%", "#" and "?" must be escaped in the URL: a bare "#" or "?" would begin a
    // fragment or a query and cut the path short.
    const Case cases[] = {
        {{"src/app/config.json", GitDiffTabScope::staged}, "staged:src/app/config.json", "config.json diff",
         "/staged:src/app/config.json"},
        {{"README", GitDiffTabScope::unstaged}, "unstaged:README", "README diff", "/unstaged:README"},
        {{"a.txt", GitDiffTabScope::commit, "P", "C"}, "commit:P:C:a.txt", "a.txt diff", "/commit:P:C:a.txt"},
        {{"a.txt", GitDiffTabScope::commit, std::nullopt, "C"}, "commit:C:a.txt", "a.txt diff", "/commit:C:a.txt"},
        {{"docs/my file%.md", GitDiffTabScope::workingTree}, "workingTree:docs/my file%.md", "my file%.md diff",
         "/workingTree:docs/my%20file%25.md"},
        {{"dir/sub/", GitDiffTabScope::unstaged}, "unstaged:dir/sub/", "sub diff", "/unstaged:dir/sub/"},
        {{"caf\u00e9#?.txt", GitDiffTabScope::staged}, "staged:caf\u00e9#?.txt", "caf\u00e9#?.txt diff",
         "/staged:caf%C3%A9%23%3F.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.reference.key(), QString::fromUtf8(c.key));
        EXPECT_EQ(c.reference.title(), QString::fromUtf8(c.title));
        const QUrl url = c.reference.url();
        EXPECT_EQ(url.scheme(), "zirko-git-diff");
        EXPECT_EQ(url.path(QUrl::FullyEncoded), QString::fromLatin1(c.encodedPath));
        // Reading the path back gives the key: nothing was encoded twice.
        EXPECT_EQ(url.path(QUrl::FullyDecoded), u'/' + c.reference.key());
    }
    // QUrl folds host names to lower case; the host still names the scope.
    EXPECT_EQ(GitDiffTabReference({"a", GitDiffTabScope::workingTree}).url().host(), "workingtree");

    EXPECT_EQ(title(GitDiffTabScope::unstaged), "Working Tree");
    EXPECT_EQ(title(GitDiffTabScope::workingTree), "Working Tree");
    // The two references differ in the last commit only. That is enough to keep them apart, while
    // the repeated a is dropped, so the set holds 2.
    GitDiffTabReference a{"f", GitDiffTabScope::commit, "P", "C1"};
    GitDiffTabReference b{"f", GitDiffTabScope::commit, "P", "C2"};
    EXPECT_NE(a, b);
    QSet<GitDiffTabReference> open{a, b, a};
    EXPECT_EQ(open.size(), 2);
    // A null QString handed in still counts as a path that was given, which is not the same scope
    // as one made without a path.
    EXPECT_NE(GitDiffScope::unstaged(), GitDiffScope::unstaged(QString()));
    EXPECT_EQ(GitDiffScope::commitRange("P", "C"), GitDiffScope::commitRange("P", "C"));
    EXPECT_NE(GitDiffScope::staged("x"), GitDiffScope::unstaged("x"));
}

TEST(GitHistoryValues, EqualityCoversSubtreesDatesAndIdentities)
{
    GitBranchNode leaf{"feature/a", "a", "feature/a", GitBranchKind::local, false, {}};
    GitBranchNode folder{"folder-feature", "feature", "feature", GitBranchKind::folder, false, {leaf}};
    GitBranchNode root{"local", "Local", "Local", GitBranchKind::folder, false, {folder}};
    GitBranchNode changed = root;
    // The change sits two levels down and leaves root itself alone, so the trees differ only if
    // equality goes through all the children.
    changed.children[0].children[0].isCurrent = true;
    EXPECT_NE(root, changed);

    GitCommit commit{"abc", {}, "A", "a@x", std::nullopt, "s", {}};
    // A commit without a date is not equal to one dated at the epoch; a missing date must not be
    // treated as zero seconds.
    GitCommit dated = commit;
    dated.date = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    EXPECT_NE(commit, dated);

    GitWorktreeListing listing;
    listing.path = QUrl::fromLocalFile("/work/repo");
    EXPECT_EQ(listing.id(), "/work/repo");
    EXPECT_EQ(GitWorktreeDiffStat{}, GitWorktreeDiffStat{});
}

TEST(GitCommands, CasesComparePayloadsAndWatchReasonsDecode)
{
    // Equality looks at the payload as well as the case: the same LoadDiff differs once its scope
    // loses the path.
    GitCommand load = GitCommand::LoadDiff{GitDiffScope::unstaged("a")};
    EXPECT_NE(load, GitCommand(GitCommand::LoadDiff{GitDiffScope::unstaged()}));
    EXPECT_EQ(load, GitCommand(GitCommand::LoadDiff{GitDiffScope::unstaged("a")}));
    // These cases carry no payload here, so the kind of command is the only thing that can tell
    // them apart.
    EXPECT_NE(GitCommand(GitCommand::Fetch{}), GitCommand(GitCommand::Pull{}));
    EXPECT_NE(GitCommand(GitCommand::StashApply{}), GitCommand(GitCommand::StashPop{}));
    const GitCommand commit = GitCommand::Commit{"message", true};
    // Has to be an ASSERT, because the next line dereferences the pointer as() returns, and that
    // pointer is null when the command holds another case.
    ASSERT_TRUE(commit.is<GitCommand::Commit>());
    EXPECT_TRUE(commit.as<GitCommand::Commit>()->amend);
    EXPECT_EQ(commit.as<GitCommand::Push>(), nullptr);

    EXPECT_EQ(gitRepositoryWatchReasonFromJson(QJsonValue("periodicRefresh")), GitRepositoryWatchReason::periodicRefresh);
    EXPECT_EQ(gitRepositoryWatchReasonFromJson(QJsonValue("periodic")), std::nullopt);
    EXPECT_EQ(toJson(GitRepositoryWatchReason::repositoryCreated), QJsonValue("repositoryCreated"));
}

TEST(GitErrors, MessagesNameWhatFailed)
{
    // What Git wrote wins, with the surrounding white space trimmed. Only when it wrote nothing is
    // the message put together from the arguments and the exit status.
    EXPECT_EQ(GitError(GitProcessError{{"push"}, 1, "  rejected\n"}).message(), "rejected");
    EXPECT_EQ(GitError(GitProcessError{{"status", "--short"}, 128, ""}).message(), "git status --short exited with status 128");
    // The program never ran, so there is no output or exit status, and the text comes from the
    // system error number, here ENOENT.
    const GitError launch(GitLaunchFailure{"/usr/bin/git", {"status"}, ENOENT});
    ASSERT_NE(launch.launchFailure(), nullptr);
    EXPECT_EQ(launch.message(), "could not start /usr/bin/git: No such file or directory");
}

// Unlike a message that is merely trimmed, a reason is picked line by line from the output. When
// no line is left over, the exit status is reported instead, so the reason is never blank for a
// failed command.
TEST(GitErrors, TheReasonIsGitsStatementAndLastLinesThatSaySomething)
{
    struct Case {
        const char* what;
        QString stderr;
        QString reason;
    };
    // Output is cut to at most four lines. A "fatal:" or "error:" statement further back takes one
    // of the four places: the index.lock row has six lines with text, so the fatal line and the
    // last three stay. Lines are filtered before they are counted. In the first row the hook's
    // refusal is fifth from the end, and it survives only because the empty "remote:" line and the
    // address are gone by then. A carriage return also ends a line, since progress overwrites
    // itself that way.
    const QList<Case> cases {
        { "a hook's refusal, the remote's padding trimmed and its address left out",
            "Enumerating objects: 5, done.\nCounting objects:  50% (1/2)\rCounting objects: 100% (2/2), done.\nWriting objects: 100% (3/3), 260 bytes | "
            "260.00 KiB/s, done.\nTotal 3 (delta 0), reused 0 (delta 0), pack-reused 0\nremote: rejected: policy        \nremote: \nTo /srv/remote.git\n"
            " ! [remote rejected] main -> main (pre-receive hook declined)\nerror: failed to push some refs to '/srv/remote.git'\n",
            "remote: rejected: policy\n! [remote rejected] main -> main (pre-receive hook declined)\nerror: failed to push some refs to '/srv/remote.git'" },
        { "hints and blank lines left out",
            "To ../r.git\n ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to '../r.git'\nhint: Updates were rejected.\n"
            "hint: \n\n",
            "! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to '../r.git'" },
        { "only the last four",
            "one\ntwo\nthree\nfour\nfive\n", "two\nthree\nfour\nfive" },
        { "git's statement of what it could not do kept before its advice",
            "fatal: Unable to create '/r/.git/index.lock': File exists.\n\nAnother git process seems to be running in this repository, e.g.\n"
            "an editor opened by 'git commit'. Please make sure all processes\nare terminated then try again. If it still fails, a git process\n"
            "may have crashed in this repository earlier:\nremove the file manually to continue.\n",
            "fatal: Unable to create '/r/.git/index.lock': File exists.\nare terminated then try again. If it still fails, a git process\n"
            "may have crashed in this repository earlier:\nremove the file manually to continue." },
        { "a sentence that begins with To is no remote's address",
            "fatal: detected dubious ownership in repository at '/r'\nTo add an exception for this directory, call:\n\n\tgit config --global --add safe.directory /r\n",
            "fatal: detected dubious ownership in repository at '/r'\nTo add an exception for this directory, call:\ngit config --global --add safe.directory /r" },
        { "the first statement when several come early", "error: one\nerror: two\na\nb\nc\nd\n", "error: one\nb\nc\nd" },
        { "nothing said: the exit status", "\n  \n", "git push exited with status 1" },
    };
    // Both sides become std::string so that a mismatch prints as readable text.
    for (const Case& c : cases)
        EXPECT_EQ(GitError(GitProcessError{{"push"}, 1, c.stderr}).reason().toStdString(), c.reason.toStdString()) << c.what;
    EXPECT_EQ(GitError(GitLaunchFailure{"/usr/bin/git", {"push"}, ENOENT}).reason(), "could not start /usr/bin/git: No such file or directory");
}
