#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include <QTimeZone>

#include "GitInfrastructure/GitBranchRefParser.h"
#include "GitInfrastructure/GitLogParser.h"
#include "GitInfrastructure/GitStashParser.h"
#include "GitInfrastructure/GitWorktreeListParser.h"
#include "GitTestSupport/GitTestRepository.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

} // namespace

namespace GitDomain {

void PrintTo(const GitWorktreeListing& listing, std::ostream* out)
{
    *out << listing.path.toLocalFile().toStdString() << " head=" << listing.head.value_or("-").toStdString()
         << " branch=" << listing.branch.value_or("-").toStdString() << " main=" << listing.isMain << " bare=" << listing.isBare
         << " detached=" << listing.isDetached << " lock=" << listing.lockReason.value_or("-").toStdString();
}

void PrintTo(const GitStashEntry& entry, std::ostream* out)
{
    *out << entry.name.toStdString() << " branch=" << entry.branch.value_or("-").toStdString() << " message=" << entry.message.toStdString();
}

} // namespace GitDomain

namespace {

QDateTime utc(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()); }

} // namespace

TEST(GitLogParser, RecordsFromARealHistoryWithAMerge)
{
    GitTestRepository repository;
    const QString root = repository.commitAll("root");
    repository.git({"checkout", "-q", "-b", "side"});
    const QString side = repository.commitAll("side: \u00fcber, with a comma");
    repository.git({"checkout", "-q", "main"});
    const QString second = repository.commitAll("second");
    repository.git({"merge", "-q", "--no-ff", "-m", "merge side", "side"});
    const QString merge = repository.git({"rev-parse", "HEAD"}).trimmed();
    repository.git({"tag", "v1"});

    const QString text = repository.git({"log", "--max-count=10", "--date-order", QString(GitLogParser::format)});
    const QList<GitCommit> commits = GitLogParser::parse(text);
    ASSERT_EQ(commits.size(), 4);
    EXPECT_EQ(commits[0].hash, merge);
    EXPECT_EQ(commits[0].parents, QStringList({second, side}));
    EXPECT_EQ(commits[0].refs, QStringList({"HEAD -> main", "tag: v1"}));
    EXPECT_EQ(commits[0].subject, "merge side");
    EXPECT_EQ(commits[1].hash, second);
    EXPECT_EQ(commits[2].subject, "side: \u00fcber, with a comma");
    EXPECT_EQ(commits[2].refs, QStringList({"side"}));
    EXPECT_EQ(commits[3].hash, root);
    EXPECT_TRUE(commits[3].parents.isEmpty());
    EXPECT_TRUE(commits[3].refs.isEmpty());
    EXPECT_EQ(commits[3].authorName, "Tolva Test");
    EXPECT_EQ(commits[3].authorEmail, "test@tolva.invalid");
    for (qsizetype i = 0; i + 1 < commits.size(); ++i)
        EXPECT_GT(*commits[i].date, *commits[i + 1].date);
    EXPECT_EQ(commits[3].date->offsetFromUtc(), 0);
}

TEST(GitLogParser, ShortLongAndUnreadableRecords)
{
    const QString text = QStringLiteral("a\x1f\x1f"
                                        "n\x1fm\x1fx\x1fs\x1e\n"                           // six fields
                                        "b\x1fp q\x1fn\x1fm\x1fnot a date\x1fs\x1f r1 ,, r2 \x1f"
                                        "extra\x1e\n" // eight fields
                                        "\x1f\x1f\x1f\x1f\x1f\x1f\x1e");                  // no hash
    const QList<GitCommit> commits = GitLogParser::parse(text);
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0].hash, "b");
    EXPECT_EQ(commits[0].parents, QStringList({"p", "q"}));
    EXPECT_EQ(commits[0].date, utc(0));
    EXPECT_EQ(commits[0].refs, QStringList({"r1", "r2"}));
}

TEST(GitStashParser, SubjectsOfRealStashesAndOddLines)
{
    GitTestRepository repository;
    repository.write("a.txt", "1\n");
    repository.commitAll("base commit");
    repository.write("a.txt", "2\n");
    repository.git({"stash", "push", "-q"});
    repository.write("a.txt", "3\n");
    repository.git({"stash", "push", "-q", "-m", "my: message"});

    const QList<GitStashEntry> entries = GitStashParser::parse(repository.git({"stash", "list", QString(GitStashParser::format)}));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (GitStashEntry{"stash@{0}", std::nullopt, "On main: my: message"}));
    EXPECT_EQ(entries[1].name, "stash@{1}");
    EXPECT_EQ(entries[1].branch, "main");
    EXPECT_TRUE(entries[1].message.endsWith(" base commit")) << entries[1].message.toStdString();

    const QList<GitStashEntry> odd = GitStashParser::parse(u"\x1fno name\nstash@{3}\nstash@{4}\x1fWIP on topic no colon\n");
    ASSERT_EQ(odd.size(), 2);
    EXPECT_EQ(odd[0], (GitStashEntry{"stash@{3}", std::nullopt, ""}));
    EXPECT_EQ(odd[1], (GitStashEntry{"stash@{4}", std::nullopt, "WIP on topic no colon"}));
}

TEST(GitBranchRefParser, RefsOfARealRepositoryAndOddLines)
{
    GitTestRepository repository;
    const QString tip = repository.commitAll("one");
    repository.git({"branch", "feature/login"});
    const QString text = repository.git({"for-each-ref", "--sort=-committerdate", "refs/heads", QString(GitBranchRefParser::format)});
    const QList<GitBranchRef> refs = GitBranchRefParser::parse(text);
    ASSERT_EQ(refs.size(), 2);
    const GitBranchRef& main = refs[0].name == "main" ? refs[0] : refs[1];
    const GitBranchRef& feature = refs[0].name == "main" ? refs[1] : refs[0];
    EXPECT_TRUE(main.isHead);
    EXPECT_FALSE(feature.isHead);
    EXPECT_EQ(feature.name, "feature/login");
    EXPECT_EQ(feature.objectname, tip);
    EXPECT_EQ(main.committerDate, utc(repository.git({"log", "-1", "--format=%ct"}).trimmed().toLongLong()));

    const QList<GitBranchRef> odd = GitBranchRefParser::parse(u"*\tx\tabc\n \ty\tdef\t1.5e3\n\tz\n \t \tghi\t12\n \tw\tjkl\tsoon\n");
    ASSERT_EQ(odd.size(), 3);
    EXPECT_TRUE(odd[0].isHead);
    EXPECT_EQ(odd[0].committerDate, std::nullopt);
    EXPECT_EQ(odd[1].committerDate, utc(1500));
    EXPECT_EQ(odd[2].name, "w");
    EXPECT_EQ(odd[2].committerDate, std::nullopt);
}

TEST(GitWorktreeListParser, MainLinkedLockedAndDetachedWorktrees)
{
    GitTestRepository repository;
    const QString head = repository.commitAll("one");
    const QString linked = repository.sandbox() + "/linked tree";
    const QString detached = repository.sandbox() + "/detached";
    repository.git({"worktree", "add", "-q", "-b", "topic", linked});
    repository.git({"worktree", "add", "-q", "--detach", detached});
    repository.git({"worktree", "lock", "--reason", "on a stick", linked});
    repository.git({"worktree", "lock", detached});

    const QList<GitWorktreeListing> listings = GitWorktreeListParser::parse(repository.git({"worktree", "list", "--porcelain"}));
    ASSERT_EQ(listings.size(), 3);
    EXPECT_EQ(listings[0], (GitWorktreeListing{repository.url(), head, "main", true, false, false, std::nullopt}));
    // git lists the linked worktrees in an order of its own.
    const bool linkedFirst = listings[1].path == QUrl::fromLocalFile(linked);
    EXPECT_EQ(listings[linkedFirst ? 1 : 2],
              (GitWorktreeListing{QUrl::fromLocalFile(linked), head, "topic", false, false, false, "on a stick"}));
    EXPECT_EQ(listings[linkedFirst ? 2 : 1],
              (GitWorktreeListing{QUrl::fromLocalFile(detached), head, std::nullopt, false, false, true, "locked"}));

    const QList<GitWorktreeListing> odd = GitWorktreeListParser::parse(u"HEAD abc\n\nworktree /b\nbare\nbranch other/ref");
    ASSERT_EQ(odd.size(), 1);
    EXPECT_TRUE(odd[0].isMain);
    EXPECT_TRUE(odd[0].isBare);
    EXPECT_EQ(odd[0].branch, "other/ref");
}
