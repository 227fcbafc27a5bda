#include "PanelTreeFixture.h"

#include "WorkspacePanelDomain/WorkspacePanelTreeService.h"

#include <gtest/gtest.h>

#include <random>

using namespace PanelTreeFixture;

namespace {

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
        if (!parent.isEmpty() && item.id.rawValue != parent + u'/' + item.name)
            return item.id.rawValue + " under " + parent;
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
        const auto pick = [&](qsizetype count) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random)); };
        WorkspacePanelState state = tree();
        QString log;
        for (int step = 0; step < 60; ++step) {
            QList<const WorkspacePanelItem*> all;
            collect(state.rootItems, all);
            if (all.isEmpty())
                break;
            const WorkspacePanelItem& target = *all.at(pick(all.size()));
            const QString name = pool.at(pick(pool.size()));
            switch (pick(5)) {
            case 0: {
                const bool asFolder = pick(2) == 0;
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
                if (state.rootItems.size() > 1 || target.id.rawValue.contains(u'/')) {
                    log += QStringLiteral("remove %1; ").arg(target.id.rawValue);
                    state = service.removing({ target.id }, state);
                }
                break;
            case 3: {
                WorkspacePanelItemIDSet moved { target.id };
                moved.insert(all.at(pick(all.size()))->id);
                const WorkspacePanelItemID destination = all.at(pick(all.size()))->id;
                if (service.dropPreview(moved, destination, state).isValid) {
                    log += QStringLiteral("move %1 to %2; ").arg(rawIDs(moved).join(u','), destination.rawValue);
                    state = service.moving(moved, destination, state);
                }
                break;
            }
            default:
                log += QStringLiteral("load %1 with %2; ").arg(target.id.rawValue, name);
                state = service.settingChildren(target.id, { file(target.id.rawValue, name), folder(target.id.rawValue, name + "d") }, state);
                break;
            }
            QSet<QString> seen;
            const QString broken = brokenInvariant(state.rootItems, {}, seen);
            ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << broken.toStdString() << " after " << log.toStdString();
        }
    }
}
