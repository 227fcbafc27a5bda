#pragma once

#include "FileSystemDomain/FileSystemService.h"
#include "WorkspacePanelDomain/WorkspacePanelItem.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchOutcome.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchQuery.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"

#include <memory>

namespace WorkspacePanel {

using FileSystemDomain::FileSystemResult;
using WorkspacePanelDomain::WorkspacePanelItem;
using WorkspacePanelDomain::WorkspacePanelItemID;
using WorkspacePanelDomain::WorkspacePanelItemIDSet;
using WorkspacePanelDomain::WorkspacePanelSearchOutcome;
using WorkspacePanelDomain::WorkspacePanelSearchQuery;
using WorkspacePanelDomain::WorkspacePanelSearchResult;

// One root's file-system service in the panel's own values. Ids pass unchanged both ways: a panel
// item id and a node id with the same string name the same entry. Listing and searching answer
// empty when the service fails (a listing says why when the system refused it); changes pass the
// service's failure on.
class WorkspacePanelFileSystemAdapter {
public:
    explicit WorkspacePanelFileSystemAdapter(std::shared_ptr<const FileSystemDomain::FileSystemService> fileSystem);

    const FileSystemDomain::FileSystemService& fileSystem() const { return *fileSystem_; }

    WorkspacePanelItemID rootID() const;
    QList<WorkspacePanelItem> loadRoot() const;
    QList<WorkspacePanelItem> children(const WorkspacePanelItemID& folder) const;
    // The folder's children, or the system's reason when it refuses to list them.
    WorkspacePanelDomain::WorkspacePanelFolderListing listing(const WorkspacePanelItemID& folder) const;
    WorkspacePanelSearchOutcome search(const WorkspacePanelSearchQuery& query, const WorkspacePanelDomain::WorkspacePanelSearchSink& sink = {}) const;
    std::optional<QUrl> url(const WorkspacePanelItemID& id) const;
    FileSystemResult<WorkspacePanelItem> createFile(const WorkspacePanelItemID& parent, const QString& name) const;
    FileSystemResult<WorkspacePanelItem> createFolder(const WorkspacePanelItemID& parent, const QString& name) const;
    FileSystemResult<WorkspacePanelItemID> rename(const WorkspacePanelItemID& id, const QString& name) const;
    FileSystemResult<void> deleteItems(const WorkspacePanelItemIDSet& ids) const;
    FileSystemResult<QList<WorkspacePanelItemID>> move(const WorkspacePanelItemIDSet& ids, const WorkspacePanelItemID& destination) const;

    static WorkspacePanelItem item(const FileSystemDomain::FileSystemNode& node);

private:
    std::shared_ptr<const FileSystemDomain::FileSystemService> fileSystem_;
};

} // namespace WorkspacePanel
