#include "GitInfrastructure/BranchLineage.h"

#include <algorithm>
#include <limits>

#include <QSet>

namespace GitInfrastructure::BranchLineage {

QHash<QString, QString> parents(const QStringList& branches, const QString& trunk, const AheadCount& aheadCount)
{
    QStringList ordered = branches;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const QString& a, const QString& b) {
        const std::optional<qint64> countA = aheadCount(a, trunk);
        const std::optional<qint64> countB = aheadCount(b, trunk);
        if (!countA || !countB)
            return countA.has_value() && !countB.has_value();
        return *countA < *countB;
    });

    QStringList placed{trunk};
    QHash<QString, QString> result;
    for (const QString& branch : ordered) {
        std::optional<QString> best;
        qint64 bestAhead = 0;
        qint64 bestBehind = 0;
        for (const QString& candidate : placed) {
            if (candidate == branch)
                continue;
            const std::optional<qint64> ahead = aheadCount(branch, candidate);
            if (!ahead || *ahead <= 0)
                continue;
            const qint64 behind = aheadCount(candidate, branch).value_or(std::numeric_limits<qint64>::max());
            if (!best || *ahead < bestAhead || (*ahead == bestAhead && behind < bestBehind)) {
                best = candidate;
                bestAhead = *ahead;
                bestBehind = behind;
            }
        }
        result.insert(branch, best.value_or(trunk));
        placed << branch;
    }
    return result;
}

QList<Row> rows(const QString& trunk, const QStringList& branches, const QHash<QString, QString>& parents,
                const QHash<QString, QDateTime>& committerDates)
{
    QHash<QString, QStringList> children;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        children[it.value()] << it.key();
    // The parent map is a hash: siblings start in the caller's branch order, so equal dates keep
    // a stable order from one call to the next.
    const auto position = [&](const QString& name) {
        const qsizetype index = branches.indexOf(name);
        return index < 0 ? branches.size() : index;
    };
    const auto newerFirst = [&](const QString& a, const QString& b) {
        const QDateTime dateA = committerDates.value(a);
        const QDateTime dateB = committerDates.value(b);
        if (dateA.isValid() != dateB.isValid())
            return dateA.isValid();
        if (dateA.isValid() && dateA != dateB)
            return dateA > dateB;
        return position(a) < position(b);
    };

    QList<Row> result;
    QSet<QString> visited;
    struct Pending {
        QString name;
        qint64 depth;
        std::optional<QString> parent;
    };
    // Depth first without recursion, so a long chain of branches cannot exhaust the stack.
    QList<Pending> stack{{trunk, 0, std::nullopt}};
    while (!stack.isEmpty()) {
        Pending next = stack.takeLast();
        if (visited.contains(next.name))
            continue;
        visited.insert(next.name);
        result << Row{next.name, next.depth, next.parent};
        QStringList kids = children.value(next.name);
        std::sort(kids.begin(), kids.end(), newerFirst);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack << Pending{*it, next.depth + 1, next.name};
    }
    for (const QString& branch : branches) {
        if (visited.contains(branch))
            continue;
        visited.insert(branch);
        result << Row{branch, 1, trunk};
    }
    return result;
}

} // namespace GitInfrastructure::BranchLineage
