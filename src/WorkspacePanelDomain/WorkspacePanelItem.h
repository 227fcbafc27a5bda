#pragma once

#include "WorkspacePanelDomain/WorkspacePanelFolderLoadState.h"
#include "WorkspacePanelDomain/WorkspacePanelGitDecoration.h"
#include "WorkspacePanelDomain/WorkspacePanelItemID.h"
#include "WorkspacePanelDomain/WorkspacePanelItemKind.h"

#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <optional>

namespace WorkspacePanelDomain {

struct WorkspacePanelItem;
// Lists of items compare through this rather than QList's own template, whose check for an
// element comparison fails on a type that holds a list of itself. Shared lists are equal at once.
bool operator==(const QList<WorkspacePanelItem>& a, const QList<WorkspacePanelItem>& b);

// One file or folder of the tree with its loaded subtree. `children` is implicitly shared: a copy
// copies no subtree, an edit that detaches one list copies that list only (its items share their
// own children), and comparing two lists that share their data is one pointer comparison. Read
// children through const access so a list is never detached by accident.
struct WorkspacePanelItem {
    WorkspacePanelItemID id;
    QString name;
    WorkspacePanelItemKind kind = WorkspacePanelItemKind::file;
    QList<WorkspacePanelItem> children;
    std::optional<WorkspacePanelGitDecoration> gitDecoration;
    WorkspacePanelFolderLoadState folderLoadState = WorkspacePanelFolderLoadState::loaded;
    // Why a folder's entries could not be listed, in the system's words ("Permission denied");
    // empty when they could. Such a folder is shown as unreadable, not as empty.
    QString loadFailure;

    bool isFolder() const { return kind == WorkspacePanelItemKind::folder; }

    bool operator==(const WorkspacePanelItem&) const = default;

    // "id", "name", "kind", "children", "gitDecoration" (left out when absent), "folderLoadState",
    // "loadFailure" (left out when empty).
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelItem> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

inline bool operator==(const QList<WorkspacePanelItem>& a, const QList<WorkspacePanelItem>& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || std::equal(a.cbegin(), a.cend(), b.cbegin()));
}

// A folder's entries as listed, or why they could not be.
struct WorkspacePanelFolderListing {
    QList<WorkspacePanelItem> children;
    QString failure; // the system's words; empty when the folder was listed

    bool operator==(const WorkspacePanelFolderListing&) const = default;
};

} // namespace WorkspacePanelDomain
