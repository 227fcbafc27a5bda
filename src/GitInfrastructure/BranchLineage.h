#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Each branch's parent. The branch it was made from, as git recorded it (`recorded`), when that
// branch is still there and the branch is no farther ahead of it than of the trunk (so a branch
// since rebased elsewhere is not held to it). Otherwise a guess: branches closest to the trunk
// are placed first, and each hangs under the placed branch it is fewest commits ahead of (the
// trunk when none qualifies); on a tie the earlier placed wins, the trunk first, so a branch never
// hangs under a sibling that only shares the commit it was made from. Never forms a cycle.
QHash<QString, QString> parents(const QStringList& branches, const QString& trunk, const AheadCount& aheadCount,
                                const QHash<QString, QString>& recorded = {});

// The branch each branch was made from, read from git's reflogs (`git reflog show --all
// --date=unix --format=%gD%x09%gs`): the oldest entry of a branch's own reflog, "branch: Created
// from <name>", names it; a name that is a remote-tracking branch stands for the local branch of
// the same name, and "HEAD" for the branch a worktree's HEAD left as it switched to the new one
// ("checkout: moving from <name> to <branch>", within two seconds). Only names among `branches`
// are given; a branch whose record is gone or names something else has no entry.
QHash<QString, QString> recordedParents(QStringView reflogs, const QStringList& branches);

// The rows in display order: depth first from the trunk, children newest tip first (undated
// ones last), then every branch the walk missed at depth 1 under the trunk.
QList<Row> rows(const QString& trunk, const QStringList& branches, const QHash<QString, QString>& parents,
                const QHash<QString, QDateTime>& committerDates);

} // namespace GitInfrastructure::BranchLineage
