#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include <QHash>

#include "GitInfrastructure/BranchLineage.h"
#include "GitInfrastructure/LocalGitService.h"
#include "GitTestSupport/GitTestRepository.h"

using namespace GitInfrastructure;
using LineageRow = BranchLineage::Row;
using GitTestSupport::GitTestRepository;

namespace GitInfrastructure::BranchLineage {

void PrintTo(const LineageRow& row, std::ostream* out)
{
    *out << row.name.toStdString() << "@" << row.depth << "<" << row.parent.value_or("-").toStdString();
}

} // namespace GitInfrastructure::BranchLineage

namespace {

// Ahead counts of every ordered pair of branches, read from the repository the way a caller
// gathers them before asking for the lineage.
QHash<std::pair<QString, QString>, qint64> aheadCounts(const GitTestRepository& repository, const QStringList& names)
{
    QHash<std::pair<QString, QString>, qint64> counts;
    for (const QString& a : names)
        for (const QString& b : names)
            if (a != b)
                counts.insert({a, b}, repository.git({"rev-list", "--count", a, "^" + b}).trimmed().toLongLong());
    return counts;
}

BranchLineage::AheadCount lookup(const QHash<std::pair<QString, QString>, qint64>& counts)
{
    return [counts](const QString& a, const QString& b) -> std::optional<qint64> {
        const auto it = counts.find({a, b});
        if (it == counts.end())
            return std::nullopt;
        return *it;
    };
}

} // namespace

TEST(BranchLineage, ParentsFromARealRepository)
{
    GitTestRepository repository;
    repository.commitAll("root");
    repository.commitAll("trunk 1");
    const QString trunkCommit = repository.git({"rev-parse", "HEAD"}).trimmed();
    repository.commitAll("trunk 2");
    // feature: 2 ahead of main; feature-child: grew out of feature, 3 ahead of it and 5 of main;
    // at-trunk: points at an old trunk commit, ahead of nothing; twin-a and twin-b: each one
    // commit on the same trunk commit, equally far from main and from each other.
    repository.git({"branch", "feature"});
    repository.commitOn("feature", 2);
    repository.git({"branch", "feature-child"});
    repository.commitOn("feature-child", 3);
    repository.git({"branch", "at-trunk", trunkCommit});
    repository.git({"branch", "twin-a", "main"});
    repository.git({"branch", "twin-b", "main"});
    repository.commitOn("twin-a", 1);
    repository.commitOn("twin-b", 1);

    const QStringList branches{"twin-b", "feature-child", "at-trunk", "feature", "twin-a"};
    const auto counts = aheadCounts(repository, branches + QStringList{"main"});
    ASSERT_EQ(counts.value({"feature-child", "main"}), 5);
    ASSERT_EQ(counts.value({"feature-child", "feature"}), 3);
    ASSERT_EQ(counts.value({"at-trunk", "main"}), 0);

    const QHash<QString, QString> parents = BranchLineage::parents(branches, "main", lookup(counts));
    EXPECT_EQ(parents, (QHash<QString, QString>{{"feature", "main"}, {"feature-child", "feature"}, {"at-trunk", "main"},
                                                 {"twin-a", "main"}, {"twin-b", "main"}}));

    // A branch never hangs under itself, and a full tie keeps the trunk (the first candidate).
    const QHash<QString, QString> alone = BranchLineage::parents({"twin-a"}, "main", lookup(counts));
    EXPECT_EQ(alone.value("twin-a"), "main");

    QHash<QString, QDateTime> dates;
    for (const QString& branch : branches)
        dates.insert(branch, QDateTime::fromSecsSinceEpoch(repository.git({"log", "-1", "--format=%ct", branch}).trimmed().toLongLong()));
    EXPECT_EQ(BranchLineage::rows("main", branches, parents, dates),
              (QList<LineageRow>{{"main", 0, std::nullopt}, {"twin-b", 1, "main"}, {"twin-a", 1, "main"}, {"feature", 1, "main"},
                          {"feature-child", 2, "feature"}, {"at-trunk", 1, "main"}}));
}

TEST(BranchLineage, TiesGoToTheEarlierPlacedAndMissingCountsSortLast)
{
    // C is as far ahead of the trunk as of A and lacks A's commit: a sibling of A, under the trunk.
    // B is as far ahead of A as of C: it shares no more with C than with A, so it hangs under A,
    // placed first, however little C moved on since. D has no counts and sorts last, under the
    // trunk.
    const QHash<std::pair<QString, QString>, qint64> counts{
        {{"A", "T"}, 1}, {{"C", "T"}, 2}, {{"B", "T"}, 6}, {{"B", "A"}, 4}, {{"A", "B"}, 3},
        {{"B", "C"}, 4}, {{"C", "B"}, 1}, {{"C", "A"}, 2}, {{"A", "C"}, 1},
    };
    const QHash<QString, QString> parents = BranchLineage::parents({"D", "B", "C", "A"}, "T", lookup(counts));
    EXPECT_EQ(parents, (QHash<QString, QString>{{"A", "T"}, {"C", "T"}, {"B", "A"}, {"D", "T"}}));

    EXPECT_TRUE(BranchLineage::parents({}, "T", lookup(counts)).isEmpty());
    EXPECT_EQ(BranchLineage::rows("T", {}, {}, {}), (QList<LineageRow>{{"T", 0, std::nullopt}}));
}

// feature/b, made from main, never hangs under its sibling feature/a, made from the same commit,
// though main has moved on since; feature/c, made from feature/a without a commit of its own,
// hangs under it because git recorded so; a branch since rebased onto main is not held to the
// branch it was first made from.
TEST(BranchLineage, ABranchHangsUnderTheBranchItWasMadeFrom)
{
    GitTestRepository repository;
    repository.commitAll("root");
    repository.git({"branch", "feature/a", "main"});
    repository.commitOn("feature/a", 1);
    repository.git({"checkout", "-q", "main"});
    repository.git({"checkout", "-q", "-b", "feature/b"});
    repository.commitOn("feature/b", 2);
    repository.git({"switch", "-q", "feature/a"});
    repository.git({"switch", "-q", "-c", "feature/moved"});
    repository.commitOn("feature/moved", 1);
    repository.git({"checkout", "-q", "main"});
    repository.commitAll("trunk 1");
    repository.commitAll("trunk 2");
    repository.git({"branch", "feature/c", "feature/a"});
    repository.git({"rebase", "-q", "main", "feature/moved"});
    repository.git({"checkout", "-q", "main"});

    const QStringList branches{"feature/moved", "feature/c", "feature/b", "feature/a"};
    const auto counts = aheadCounts(repository, branches + QStringList{"main"});
    ASSERT_EQ(counts.value({"feature/b", "main"}), 2);
    ASSERT_EQ(counts.value({"feature/b", "feature/a"}), 2);

    // Without git's record: the guess from the counts alone.
    EXPECT_EQ(BranchLineage::parents(branches, "main", lookup(counts)),
              (QHash<QString, QString>{{"feature/a", "main"}, {"feature/b", "main"}, {"feature/c", "main"}, {"feature/moved", "main"}}));

    const QHash<QString, QString> recorded = LocalGitService(repository.url(), {std::nullopt, repository.environment()})
                                                 .recordedBranchParents(branches + QStringList{"main"})
                                                 .result();
    EXPECT_EQ(recorded, (QHash<QString, QString>{{"feature/a", "main"}, {"feature/b", "main"}, {"feature/c", "feature/a"},
                                                  {"feature/moved", "feature/a"}}));
    EXPECT_EQ(BranchLineage::parents(branches, "main", lookup(counts), recorded),
              (QHash<QString, QString>{{"feature/a", "main"}, {"feature/b", "main"}, {"feature/c", "feature/a"}, {"feature/moved", "main"}}));
}

TEST(BranchLineage, RecordedParentsReadTheReflogsAndNeverMakeALoop)
{
    const QString reflogs =
        "refs/heads/a@{300}\tcommit: a1\n"
        "refs/heads/a@{200}\tbranch: Created from refs/heads/main\n"
        "refs/heads/b@{250}\tbranch: Created from HEAD\n"
        "refs/heads/c@{260}\tbranch: Created from origin/a\n"
        "refs/heads/d@{270}\tbranch: Created from HEAD\n"
        "refs/heads/e@{280}\tcommit: e2\n"
        "refs/heads/e@{279}\treset: moving to HEAD~1\n"
        "refs/heads/f@{290}\tbranch: Created from v1.0\n"
        "refs/heads/g@{295}\tbranch: Created from g\n"
        "HEAD@{251}\tcheckout: moving from a to b\n"
        "HEAD@{240}\tcheckout: moving from main to a\n"
        // d's arrival came long after it was made: not the branch it was made from.
        "worktrees/w/HEAD@{900}\tcheckout: moving from a to d\n"
        "refs/remotes/origin/a@{100}\tfetch: storing head\n";
    EXPECT_EQ(BranchLineage::recordedParents(reflogs, {"main", "a", "b", "c", "d", "e", "f", "g"}),
              (QHash<QString, QString>{{"a", "main"}, {"b", "a"}, {"c", "a"}}));

    // Two branches each recorded as made from the other: the loop is refused.
    const QHash<std::pair<QString, QString>, qint64> counts{{{"x", "T"}, 1}, {{"y", "T"}, 1}, {{"x", "y"}, 0}, {{"y", "x"}, 0}};
    const QHash<QString, QString> parents = BranchLineage::parents({"x", "y"}, "T", lookup(counts), {{"x", "y"}, {"y", "x"}});
    EXPECT_EQ(parents.value("x"), "y");
    EXPECT_EQ(parents.value("y"), "T");
}

TEST(BranchLineage, RowsOrderChildrenNewestFirstAndAppendUnplacedBranches)
{
    const QHash<QString, QString> parents{{"old", "T"}, {"new", "T"}, {"undated", "T"}, {"leaf", "new"}};
    const QHash<QString, QDateTime> dates{{"old", QDateTime::fromSecsSinceEpoch(100)}, {"new", QDateTime::fromSecsSinceEpoch(200)}};
    EXPECT_EQ(BranchLineage::rows("T", {"undated", "old", "new", "leaf", "stray"}, parents, dates),
              (QList<LineageRow>{{"T", 0, std::nullopt}, {"new", 1, "T"}, {"leaf", 2, "new"}, {"old", 1, "T"}, {"undated", 1, "T"},
                          {"stray", 1, "T"}}));
}
