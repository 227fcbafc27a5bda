#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace GitInfrastructure::BranchLineage {

// One row of the indented branch tree: depth 0 for the trunk, parent absent for it alone.
struct Row {
    QString name;
    qint64 depth = 0;
    std::optional<QString> parent;

    bool operator==(const Row&) const = default;
};

// Commits reachable from the first branch and not from the second; nothing when unknown. The
// caller answers from counts gathered beforehand: it is asked many times.
using AheadCount = std::function<std::optional<qint64>(const QString& branch, const QString& other)>;

// Guesses each branch's parent: branches closest to the trunk are placed first, and each hangs
// under the placed branch it is fewest commits ahead of (the trunk when none qualifies), ties
// going to the candidate that moved on least, then to the earlier one. Never forms a cycle.
QHash<QString, QString> parents(const QStringList& branches, const QString& trunk, const AheadCount& aheadCount);

// The rows in display order: depth first from the trunk, children newest tip first (undated
// ones last), then every branch the walk missed at depth 1 under the trunk.
QList<Row> rows(const QString& trunk, const QStringList& branches, const QHash<QString, QString>& parents,
                const QHash<QString, QDateTime>& committerDates);

} // namespace GitInfrastructure::BranchLineage
