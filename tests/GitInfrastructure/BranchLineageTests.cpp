#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include <QHash>

#include "GitInfrastructure/BranchLineage.h"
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

TEST(BranchLineage, TieBreaksAndMissingCounts)
{
    // B is as far ahead of A as of C; C moved on less since, so B hangs under C. D has no
    // counts at all and sorts last, under the trunk.
    const QHash<std::pair<QString, QString>, qint64> counts{
        {{"A", "T"}, 1}, {{"C", "T"}, 2}, {{"B", "T"}, 6}, {{"B", "A"}, 4}, {{"A", "B"}, 3},
        {{"B", "C"}, 4}, {{"C", "B"}, 1}, {{"C", "A"}, 2}, {{"A", "C"}, 1},
    };
    const QHash<QString, QString> parents = BranchLineage::parents({"D", "B", "C", "A"}, "T", lookup(counts));
    EXPECT_EQ(parents, (QHash<QString, QString>{{"A", "T"}, {"C", "A"}, {"B", "C"}, {"D", "T"}}));

    EXPECT_TRUE(BranchLineage::parents({}, "T", lookup(counts)).isEmpty());
    EXPECT_EQ(BranchLineage::rows("T", {}, {}, {}), (QList<LineageRow>{{"T", 0, std::nullopt}}));
}

TEST(BranchLineage, RowsOrderChildrenNewestFirstAndAppendUnplacedBranches)
{
    const QHash<QString, QString> parents{{"old", "T"}, {"new", "T"}, {"undated", "T"}, {"leaf", "new"}};
    const QHash<QString, QDateTime> dates{{"old", QDateTime::fromSecsSinceEpoch(100)}, {"new", QDateTime::fromSecsSinceEpoch(200)}};
    EXPECT_EQ(BranchLineage::rows("T", {"undated", "old", "new", "leaf", "stray"}, parents, dates),
              (QList<LineageRow>{{"T", 0, std::nullopt}, {"new", 1, "T"}, {"leaf", 2, "new"}, {"old", 1, "T"}, {"undated", 1, "T"},
                          {"stray", 1, "T"}}));
}
