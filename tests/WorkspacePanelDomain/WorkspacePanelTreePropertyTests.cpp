/*
 * Drives the tree service and its visible rows with long runs of random steps and compares each
 * result with a simple rule or model. The first test edits the tree and checks its ids, the second
 * updates rows from the previous ones and compares them with a fresh listing, and the third
 * splices rows alongside a plain list. Each run is seeded by its loop number, and failure messages
 * carry the seed together with a log of the steps or the step number.
 */
#include "PanelTreeFixture.h"

#include "WorkspacePanelDomain/WorkspacePanelTreeService.h"

#include <gtest/gtest.h>

#include <random>

using namespace PanelTreeFixture;

namespace {

// Lists parents before their children, at any depth. The pointers lead into the given lists, so
// they hold only until that tree is changed or replaced, and callers collect again at each step.
void collect(const QList<WorkspacePanelItem>& items, QList<const WorkspacePanelItem*>& all)
{
    for (const WorkspacePanelItem& item : items) {
        all << &item;
        collect(item.children, all);
    }
}

// Every id once, and each child's id its parent's, "/" and its name.
QString brokenInvariant(const QList<WorkspacePanelItem>& items, const QString& parent, QSet<QString>& seen)
{
    for (const WorkspacePanelItem& item : items) {
        if (seen.contains(item.id.rawValue))
            return "duplicate " + item.id.rawValue;
        seen.insert(item.id.rawValue);
        // Roots come in with an empty parent and are exempt from this rule. Below them, a child
        // named "lib" under "r1/src" must have the id "r1/src/lib".
        if (!parent.isEmpty() && item.id.rawValue != parent + u'/' + item.name)
            return item.id.rawValue + " under " + parent;
        // The same set goes down through the recursion, so an id used twice is found even in
        // distant branches.
        const QString broken = brokenInvariant(item.children, item.id.rawValue, seen);
        if (!broken.isEmpty())
            return broken;
    }
    return {};
}

} // namespace

// Random inserts, renames, removals, moves and loads, each checked as the store would check a
// drop first: the tree keeps its ids unique and each one derived from its parent and name.
TEST(WorkspacePanelTreeProperty, RandomEditsKeepTheIdScheme)
{
    const QStringList pool { "a", "b", "A", "file 2", "File 10", QStringLiteral("Éclair"), "x.c" };
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Gives an index from 0 to count - 1, so count must be at least 1.
        const auto pick = [&](qsizetype count) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random)); };
        WorkspacePanelState state = tree();
        QString log;
        for (int step = 0; step < 60; ++step) {
            QList<const WorkspacePanelItem*> all;
            collect(state.rootItems, all);
            if (all.isEmpty())
                break;
            // Refers into the current state, which is why each case writes its log entry before it
            // assigns a new state.
            const WorkspacePanelItem& target = *all.at(pick(all.size()));
            const QString name = pool.at(pick(pool.size()));
            switch (pick(5)) {
            case 0: {
                const bool asFolder = pick(2) == 0;
                // The target may be a file as well as a folder, and the name may already be taken
                // there; the ids must hold in either case.
                WorkspacePanelItem item = asFolder ? folder(target.id.rawValue, name) : file(target.id.rawValue, name);
                log += QStringLiteral("insert %1 into %2; ").arg(name, target.id.rawValue);
                state = service.inserting(item, target.id, state);
                break;
            }
            case 1:
                log += QStringLiteral("rename %1 to %2; ").arg(target.id.rawValue, name);
                state = service.renaming(target.id, name, state);
                break;
            case 2:
                // Keeps the last root. An id with a slash lies below a root and may always go,
                // while one without, such as "r1", goes only if another root remains.
                if (state.rootItems.size() > 1 || target.id.rawValue.contains(u'/')) {
                    log += QStringLiteral("remove %1; ").arg(target.id.rawValue);
                    state = service.removing({ target.id }, state);
                }
                break;
            case 3: {
                WorkspacePanelItemIDSet moved { target.id };
                // The second draw can hit the target again, and the set then holds a single id.
                moved.insert(all.at(pick(all.size()))->id);
                const WorkspacePanelItemID destination = all.at(pick(all.size()))->id;
                // Drops the preview refuses are skipped, so moving is only ever called with a
                // valid one; the tree is checked after the step all the same.
                if (service.dropPreview(moved, destination, state).isValid) {
                    log += QStringLiteral("move %1 to %2; ").arg(rawIDs(moved).join(u','), destination.rawValue);
                    state = service.moving(moved, destination, state);
                }
                break;
            }
            default:
                log += QStringLiteral("load %1 with %2; ").arg(target.id.rawValue, name);
                // Replaces whatever children the target had. The two new names differ, as in "a"
                // and "ad", so the load itself brings in no duplicate.
                state = service.settingChildren(target.id, { file(target.id.rawValue, name), folder(target.id.rawValue, name + "d") }, state);
                break;
            }
            QSet<QString> seen;
            const QString broken = brokenInvariant(state.rootItems, {}, seen);
            ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << broken.toStdString() << " after " << log.toStdString();
        }
    }
}

// Rows made from the last rows (one folder opened or closed) are the rows listed afresh, through
// random openings and closings of folders (shown, hidden, empty) and files, loads, selections and
// inline edits, with the folder looked for from anywhere.
TEST(WorkspacePanelTreeProperty, RowsFollowingAnOpenedOrClosedFolderEqualRowsListedAfresh)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](qsizetype count) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random)); };
        WorkspacePanelState state = tree();
        // Carried from step to step, so a mistake in one update would stay in the rows that later
        // updates start from.
        std::shared_ptr<const WorkspacePanelVisibleRows> rows = service.visibleRows(state);
        QString log;
        for (int step = 0; step < 80; ++step) {
            QList<const WorkspacePanelItem*> all;
            collect(state.rootItems, all);
            // No check for an empty tree is needed here, as no step in this test removes a root.
            const WorkspacePanelItem& target = *all.at(pick(all.size()));
            WorkspacePanelState next;
            // Values 3 to 7 fall to the default, so five draws in eight toggle a folder or file
            // and the rest mix in other changes.
            switch (pick(8)) {
            case 0:
                log += "load " + target.id.rawValue + "; ";
                next = service.settingChildren(target.id, { file(target.id.rawValue, "f"), folder(target.id.rawValue, "d", { file(target.id.rawValue + "/d", "g") }) }, state);
                break;
            case 1:
                log += "select " + target.id.rawValue + "; ";
                next = selecting(state, target.id.rawValue);
                break;
            case 2:
                log += state.inlineEdit ? QStringLiteral("cancel; ") : "new file in " + target.id.rawValue + "; ";
                // An edit already open is cancelled instead of starting a second one, so runs
                // switch between rows with and without a draft.
                next = state.inlineEdit ? service.cancellingInlineEdit(state) : service.startingNewFile(target.id, state);
                break;
            default:
                log += "toggle " + target.id.rawValue + "; ";
                next = service.togglingExpansion(target.id, state);
                break;
            }
            // The old rows are passed with the old state they were made from, so `state` may move
            // on only after this call. The last argument, where the search starts, can equal the
            // row count, one past the last row.
            rows = service.visibleRows(next, state, rows, pick(rows->size() + 1));
            state = next;
            // Compared first as short text, which makes a failure readable; the next line then
            // compares the full rows, including what depth, name and draft mark leave out.
            ASSERT_EQ(describe(rows->toList()), describe(service.visibleItems(state))) << "seed " << seed << " after " << log.toStdString();
            ASSERT_EQ(rows->toList(), service.visibleItems(state)) << "seed " << seed << " after " << log.toStdString();
        }
    }
}

// Rows spliced again and again (with short stretches joined early, so rows span many pieces) read
// as the same splices done on a plain list, find rows by id and by item across pieces, and leave
// the rows they were made from as they were.
TEST(WorkspacePanelTreeProperty, SplicedRowsReadAsAPlainListSpliced)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](qsizetype count) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random)); };
        // Counts on across calls, so names and ids never repeat within a seed: the first 40 rows
        // are 0 to 39 and the next one made is 40. Looking up an id therefore has one right
        // answer.
        int made = 0;
        const auto rowsOf = [&](qsizetype count) {
            QList<WorkspacePanelVisibleItem> rows;
            for (qsizetype i = 0; i < count; ++i, ++made)
                rows << WorkspacePanelVisibleItem(file("r", QString::number(made)), 1);
            return rows;
        };
        QList<WorkspacePanelVisibleItem> plain = rowsOf(40);
        auto rows = std::make_shared<const WorkspacePanelVisibleRows>(plain);
        for (int step = 0; step < 60; ++step) {
            // May equal the size, which makes the splice an append.
            const qsizetype at = pick(plain.size() + 1);
            // Never reaches past the end. With 40 rows and `at` 38, two rows are left, so 0, 1 or
            // 2 are removed; at the very end it is 0.
            const qsizetype removed = pick(std::min<qsizetype>(plain.size() - at, 9) + 1);
            const QList<WorkspacePanelVisibleItem> inserted = rowsOf(pick(9));
            const QList<WorkspacePanelVisibleItem> before = plain;
            // Keeps the earlier rows alive beside a plain copy of them, to show below that
            // splicing left them unchanged.
            const auto base = rows;
            // The 8 given here is also the divisor in the limit on pieces after the loop: 40 rows
            // may span at most 2 * 40 / 8 + 2 = 12 pieces.
            rows = WorkspacePanelVisibleRows::splicing(base, at, removed, inserted, 8);
            plain.remove(at, removed);
            for (qsizetype i = 0; i < inserted.size(); ++i)
                plain.insert(at + i, inserted.at(i));
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            ASSERT_EQ(base->toList(), before) << where;
            ASSERT_EQ(rows->size(), plain.size()) << where;
            ASSERT_EQ(rows->toList(), plain) << where;
            // Addresses are compared, not values: a row copied into either list must still refer
            // to the same item object, which the lookup by item pointer relies on.
            for (qsizetype i = 0; i < plain.size(); ++i)
                ASSERT_EQ(&rows->at(i).item(), &plain.at(i).item()) << where << " row " << i;
            ASSERT_TRUE(rows->splice() && rows->splice()->isFrom(base) && !rows->splice()->isFrom(rows)) << where;
            EXPECT_EQ(rows->splice()->at, at);
            EXPECT_EQ(rows->splice()->removed, removed);
            EXPECT_EQ(rows->splice()->inserted, inserted.size());
            if (!plain.isEmpty()) {
                const qsizetype target = pick(plain.size());
                // Drawn apart from the target, so the starting point may lie before it, after it
                // or in another piece and must not change the answer.
                const qsizetype near = pick(plain.size());
                EXPECT_EQ(rows->rowIndex(plain.at(target).id(), near), target) << where;
                EXPECT_EQ(rows->rowIndex(&plain.at(target).item(), near), target) << where;
            }
            // Has the same id and name as the first row made, but is a separate object. The
            // pointer lookup must find nothing even while that row is still listed.
            const WorkspacePanelItem stranger = file("r", "0");
            EXPECT_EQ(rows->rowIndex(&stranger, 0), std::nullopt) << where;
        }
        // Short stretches are joined: the rows never scatter into pieces of a row or two.
        EXPECT_LE(rows->pieceCount(), 2 * plain.size() / 8 + 2) << "seed " << seed;
    }
}
