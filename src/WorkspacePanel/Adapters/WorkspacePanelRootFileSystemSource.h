#pragma once

#include "FileSystemDomain/FileSystemService.h"
#include "WorkspacePanelDomain/WorkspacePanelRootDescriptor.h"

#include <memory>

namespace WorkspacePanel {

// A root folder and the service that serves it. The service's root id must be the descriptor's id.
struct WorkspacePanelRootFileSystemSource {
    WorkspacePanelDomain::WorkspacePanelRootDescriptor descriptor;
    std::shared_ptr<const FileSystemDomain::FileSystemService> fileSystem;
};

} // namespace WorkspacePanel
