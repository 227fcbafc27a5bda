/*
 * Works out which branch each branch grew from and lays the result out as an indented list under
 * the trunk. One function reads parents from reflog text, one guesses them from commit counts and
 * lets recorded parents override the guess, and one flattens a parent map into rows. They share no
 * state: the map one returns has the form the next one takes.
 */
#include "GitInfrastructure/BranchLineage.h"

#include <algorithm>

#include <QSet>

namespace GitInfrastructure::BranchLineage {

QHash<QString, QString> parents(const QStringList& branches, const QString& trunk, const AheadCount& aheadCount,
                                const QHash<QString, QString>& recorded)
{
    QStringList ordered = branches;
    // A parent must be placed before the branches made from it can choose it, so the branch with
    // fewest commits over the trunk goes first: 2 ahead comes before 5. Branches without a count
    // go last, and ties keep the caller's order. aheadCount is asked anew at each comparison and
    // must keep giving the same answer, or the order is not valid.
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
        for (const QString& candidate : placed) {
            if (candidate == branch)
                continue;
            // At zero the branch has no commits beyond the candidate, so nothing shows that it
            // grew from it.
            const std::optional<qint64> ahead = aheadCount(branch, candidate);
            if (!ahead || *ahead <= 0)
                continue;
            // Only fewer commits ahead wins: a candidate placed later that is as far is at best a
            // sibling made from the same commit.
            if (!best || *ahead < bestAhead) {
                // A branch 5 ahead of the trunk but 2 ahead of another placed branch ends up under
                // that other branch.
                best = candidate;
                bestAhead = *ahead;
            }
        }
        result.insert(branch, best.value_or(trunk));
        placed << branch;
    }

    // What git recorded wins over the guess, one branch at a time in the order placed, unless it
    // would close a loop.
    const QSet<QString> known(branches.cbegin(), branches.cend());
    // Climbs the parent map as it stands now, earlier overrides included. If B is under A, making
    // B the parent of A is refused. The step limit ends the climb should the map already hold a
    // loop, and the answer true then refuses the change as well.
    const auto leadsTo = [&](QString from, const QString& target) {
        for (qsizetype steps = 0; steps <= result.size(); ++steps) {
            if (from == target)
                return true;
            const auto up = result.constFind(from);
            if (up == result.cend())
                return false;
            from = *up;
        }
        return true;
    };
    for (const QString& branch : ordered) {
        const auto source = recorded.constFind(branch);
        if (source == recorded.cend() || *source == branch || (*source != trunk && !known.contains(*source)))
            continue;
        const std::optional<qint64> fromSource = aheadCount(branch, *source);
        const std::optional<qint64> fromTrunk = aheadCount(branch, trunk);
        // A branch 7 ahead of its recorded source but 3 ahead of the trunk is now closer to the
        // trunk, so the guess stays. Equal counts let the record win.
        if (!fromSource || (fromTrunk && *fromSource > *fromTrunk))
            continue;
        if (!leadsTo(*source, branch))
            result.insert(branch, *source);
    }
    return result;
}

namespace {

// How long after a branch's first entry a switch of HEAD still counts as part of making it, as the
// two are separate reflog entries.
constexpr qint64 headSwitchSeconds = 2;

struct ReflogEntry {
    qint64 time = 0;
    QString subject;
};

} // namespace

// Expects lines of the form ref@{seconds}, a tab and the subject, and skips those of another form.
// Within a ref the oldest entry must come last.
QHash<QString, QString> recordedParents(QStringView reflogs, const QStringList& branches)
{
    const QSet<QString> local(branches.cbegin(), branches.cend());
    // Each ref's entries, newest first as git lists them; every worktree's HEAD together.
    QHash<QString, QList<ReflogEntry>> byBranch;
    QList<ReflogEntry> headEntries;
    for (QStringView line : reflogs.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            continue;
        const QStringView selector = line.first(tab);
        const qsizetype at = selector.lastIndexOf(u"@{");
        if (at < 0 || !selector.endsWith(u'}'))
            continue;
        bool ok = false;
        // For "HEAD@{1700}" `at` is 4 and the size 11, so 4 characters are read from index 6. A
        // formatted date is not a number and drops the line.
        const qint64 time = selector.sliced(at + 2, selector.size() - at - 3).toLongLong(&ok);
        if (!ok)
            continue;
        const QStringView ref = selector.first(at);
        ReflogEntry entry{time, line.sliced(tab + 1).toString()};
        // Tested before HEAD, so that a local branch whose name ends in "/HEAD" still counts as a
        // branch.
        if (ref.startsWith(u"refs/heads/"))
            byBranch[ref.sliced(11).toString()].append(std::move(entry));
        else if (ref == u"HEAD" || ref.endsWith(u"/HEAD"))
            headEntries.append(std::move(entry));
    }

    const auto localName = [&](QString name) -> std::optional<QString> {
        if (name.startsWith(QLatin1String("refs/heads/")))
            name.remove(0, 11);
        else if (name.startsWith(QLatin1String("heads/")))
            name.remove(0, 6);
        // The full name is tried before a remote's name is cut off, so a local "feature/main" is
        // not taken for "main". Cutting at the first slash keeps the rest whole: "origin/fix/a"
        // becomes "fix/a".
        if (local.contains(name))
            return name;
        // A remote-tracking branch ("origin/main") stands for the local branch of its name.
        if (name.startsWith(QLatin1String("refs/remotes/")))
            name.remove(0, 13);
        if (const qsizetype slash = name.indexOf(u'/'); slash > 0 && local.contains(name.mid(slash + 1)))
            return name.mid(slash + 1);
        return std::nullopt;
    };

    static const QString created = QStringLiteral("branch: Created from ");
    QHash<QString, QString> result;
    for (auto it = byBranch.cbegin(); it != byBranch.cend(); ++it) {
        const QString& branch = it.key();
        if (!local.contains(branch) || it->isEmpty())
            continue;
        const ReflogEntry& first = it->constLast();
        // If the oldest remaining entry is not the creation, as when older entries have expired,
        // the branch gets no recorded parent.
        if (!first.subject.startsWith(created))
            continue;
        const QString source = first.subject.mid(created.size()).trimmed();
        std::optional<QString> parent;
        if (source == QLatin1String("HEAD")) {
            // The branch HEAD was on when it switched to the new one, at its making.
            const QString arrival = QStringLiteral(" to ") + branch;
            const ReflogEntry* nearest = nullptr;
            for (const ReflogEntry& entry : headEntries) {
                // A branch made at 100 accepts switches from 100 to 102.
                if (entry.time < first.time || entry.time > first.time + headSwitchSeconds)
                    continue;
                if (!entry.subject.startsWith(QLatin1String("checkout: moving from ")) || !entry.subject.endsWith(arrival))
                    continue;
                if (!nearest || entry.time < nearest->time)
                    nearest = &entry;
            }
            if (nearest) {
                // The length of "checkout: moving from ". In "checkout: moving from main to fix",
                // 33 characters less 22 and the 7 of " to fix" leave 4, "main".
                const qsizetype from = 22;
                parent = localName(nearest->subject.mid(from, nearest->subject.size() - from - arrival.size()));
            }
        } else {
            parent = localName(source);
        }
        if (parent && *parent != branch)
            result.insert(branch, *parent);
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
        // Branches without a valid date sort after those with one.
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
        // Ends loops in the map, such as a trunk entered as its own parent, and keeps each name to
        // one row.
        if (visited.contains(next.name))
            continue;
        visited.insert(next.name);
        result << Row{next.name, next.depth, next.parent};
        QStringList kids = children.value(next.name);
        std::sort(kids.begin(), kids.end(), newerFirst);
        // Pushed in reverse because the last one pushed is taken first: the newest child comes out
        // next, followed by its whole subtree before its siblings.
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack << Pending{*it, next.depth + 1, next.name};
    }
    // Branches the walk did not reach, because they have no parent entry or their chain never
    // meets the trunk, still get a row directly under it.
    for (const QString& branch : branches) {
        if (visited.contains(branch))
            continue;
        visited.insert(branch);
        result << Row{branch, 1, trunk};
    }
    return result;
}

} // namespace GitInfrastructure::BranchLineage
