#pragma once

#include "WorkspacePanelDomain/WorkspacePanelState.h"
#include "WorkspacePanelDomain/WorkspacePanelTreeService.h"
#include "../GitTestSupport/QtPrinting.h"
#include "WorkspacePanelDomain/WorkspacePanelVisibleItem.h"

#include <QStringList>

// One small tree that shows the file tree's rules: two roots, open and closed folders, names
// that sort by number, case and accent, a folder never loaded and one loaded but empty.
//
//   one (r1, open)
//     src (open)           lib (closed, never loaded), File 10, file 2
//     docs (closed)        Éclair, guide (closed) holding intro.md
//     readme.md
//   two (r2, open)
//     app (closed, never loaded), empty (open, no children), main.c
namespace PanelTreeFixture {

using namespace WorkspacePanelDomain;

inline const WorkspacePanelTreeService service;

inline WorkspacePanelItemID id(const QString& raw) { return WorkspacePanelItemID { raw }; }

inline WorkspacePanelItem file(const QString& parent, const QString& name)
{
    return WorkspacePanelItem { id(parent + u'/' + name), name, WorkspacePanelItemKind::file };
}

inline WorkspacePanelItem folder(const QString& parent, const QString& name, QList<WorkspacePanelItem> children = {},
    WorkspacePanelFolderLoadState load = WorkspacePanelFolderLoadState::loaded)
{
    return WorkspacePanelItem { id(parent.isEmpty() ? name : parent + u'/' + name), name, WorkspacePanelItemKind::folder,
        std::move(children), std::nullopt, load };
}

inline WorkspacePanelItem root(const QString& rootID, const QString& name, QList<WorkspacePanelItem> children)
{
    WorkspacePanelItem item = folder({}, rootID, std::move(children));
    item.name = name;
    return item;
}

inline WorkspacePanelState tree()
{
    WorkspacePanelState state;
    state.rootItems = {
        root("r1", "one",
            { folder("r1", "src", { folder("r1/src", "lib", {}, WorkspacePanelFolderLoadState::notLoaded), file("r1/src", "File 10"), file("r1/src", "file 2") }),
                folder("r1", "docs", { file("r1/docs", QStringLiteral("Éclair")), folder("r1/docs", "guide", { file("r1/docs/guide", "intro.md") }) }),
                file("r1", "readme.md") }),
        root("r2", "two", { folder("r2", "app", {}, WorkspacePanelFolderLoadState::notLoaded), folder("r2", "empty"), file("r2", "main.c") }),
    };
    state.expandedIDs = { id("r1"), id("r1/src"), id("r2"), id("r2/empty") };
    return state;
}

inline WorkspacePanelState selecting(WorkspacePanelState state, const QString& raw)
{
    state.selection.selectedIDs = { id(raw) };
    return state;
}

// Rows as "depth name", a draft row marked with "*".
inline QStringList describe(const QList<WorkspacePanelVisibleItem>& rows)
{
    QStringList lines;
    for (const WorkspacePanelVisibleItem& row : rows)
        lines << QStringLiteral("%1 %2%3").arg(row.depth()).arg(row.item().name, row.isInlineDraft() ? QStringLiteral("*") : QString());
    return lines;
}

inline QStringList names(const QList<WorkspacePanelItem>& items)
{
    QStringList result;
    for (const WorkspacePanelItem& item : items)
        result << item.name;
    return result;
}

inline QStringList rawIDs(const WorkspacePanelItemIDSet& ids)
{
    QStringList result;
    for (const WorkspacePanelItemID& each : ids)
        result << each.rawValue;
    result.sort();
    return result;
}

} // namespace PanelTreeFixture
