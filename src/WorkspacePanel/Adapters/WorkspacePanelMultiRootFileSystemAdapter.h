#pragma once

#include "WorkspacePanel/Adapters/WorkspacePanelFileSystemAdapter.h"
#include "WorkspacePanel/Adapters/WorkspacePanelRootFileSystemSource.h"

#include <QUrl>

namespace WorkspacePanel {

using WorkspacePanelDomain::WorkspacePanelRootDescriptor;

// Every root folder of a workspace behind one set of panel ids: each id goes to the root whose id
// it is or begins with (followed by "/"). Trees load with their open folders, searches run over
// every root in order, and changes stay within one root: a move across roots is refused.
//
// An immutable value: built once per set of roots, then shared (`std::shared_ptr<const ...>`) with
// the worker threads that load trees and search. Every operation blocks on its root's service.
class WorkspacePanelMultiRootFileSystemAdapter {
public:
    // The folders' standardized paths, each once (the first occurrence wins), with ids "root-"
    // and the path's FNV-1a hash in lowercase hexadecimal, named after their last component.
    static QList<WorkspacePanelRootDescriptor> rootDescriptors(const QList<QUrl>& urls);
    // A local file-system service per descriptor of the folders.
    static WorkspacePanelMultiRootFileSystemAdapter local(const QList<QUrl>& urls);

    // Sources whose folders standardize to a path already taken are dropped.
    explicit WorkspacePanelMultiRootFileSystemAdapter(const QList<WorkspacePanelRootFileSystemSource>& sources);

    QList<WorkspacePanelRootDescriptor> rootDescriptors() const;
    QList<WorkspacePanelItemID> rootIDs() const;
    // One unloaded folder item per root, named by its display name.
    QList<WorkspacePanelItem> rootItems() const;

    // Empty for an id no root owns or a failing service.
    QList<WorkspacePanelItem> children(const WorkspacePanelItemID& folder) const;
    // The same, with the system's reason when it refuses to list the folder.
    WorkspacePanelDomain::WorkspacePanelFolderListing listing(const WorkspacePanelItemID& folder) const;
    // The roots, each open folder of the set loaded with its children, to any depth; a folder
    // inside one that is not open stays unloaded.
    QList<WorkspacePanelItem> loadTree(const WorkspacePanelItemIDSet& expandedIDs) const;
    QList<WorkspacePanelItem> children(const WorkspacePanelItemID& folder, const WorkspacePanelItemIDSet& expandedIDs) const;
    WorkspacePanelDomain::WorkspacePanelFolderListing listing(const WorkspacePanelItemID& folder, const WorkspacePanelItemIDSet& expandedIDs) const;
    // Every root's results in root order: ids "rootID::path:line", paths under the display name;
    // with what the roots' searches looked at, added up (their paths under the display name too).
    // The sink's limit counts over every root: a root after the one that reached it is not read.
    WorkspacePanelSearchOutcome search(const WorkspacePanelSearchQuery& query, const WorkspacePanelDomain::WorkspacePanelSearchSink& sink = {}) const;

    std::optional<QUrl> url(const WorkspacePanelItemID& id) const;
    // The file a result id of `search` names. The line is the part after the path's last ":", so
    // a file name may hold ":" itself.
    std::optional<QUrl> searchResultURL(const QString& resultID) const;

    FileSystemResult<WorkspacePanelItem> createFile(const WorkspacePanelItemID& parent, const QString& name) const;
    FileSystemResult<WorkspacePanelItem> createFolder(const WorkspacePanelItemID& parent, const QString& name) const;
    FileSystemResult<WorkspacePanelItemID> rename(const WorkspacePanelItemID& id, const QString& name) const;
    // Root by root; ids no root owns are skipped. The first failure ends it: roots done stay done.
    FileSystemResult<void> deleteItems(const WorkspacePanelItemIDSet& ids) const;
    // Only items of the destination's own root move; anything else is refused whole.
    FileSystemResult<QList<WorkspacePanelItemID>> move(const WorkspacePanelItemIDSet& ids, const WorkspacePanelItemID& destination) const;

private:
    struct Entry {
        WorkspacePanelRootDescriptor descriptor;
        WorkspacePanelFileSystemAdapter adapter;
    };
    struct Group {
        const Entry* entry;
        WorkspacePanelItemIDSet ids;
    };

    const Entry* entry(const WorkspacePanelItemID& id) const;
    QList<Group> groupedByRoot(const WorkspacePanelItemIDSet& ids) const;
    WorkspacePanelItem expanding(WorkspacePanelItem item, const WorkspacePanelItemIDSet& expandedIDs) const;

    QList<Entry> entries_;
};

} // namespace WorkspacePanel
