#pragma once

#include "WorkspacePanel/Stores/FileTreePanelStoreInterface.h"
#include "WorkspacePanel/Stores/GitPanelStoreInterface.h"
#include "WorkspacePanel/Stores/SearchPanelStoreInterface.h"
#include "Kavrello/Worktrees/WorktreesPanelStoreInterface.h"
#include "WorkspacePanelDomain/WorkspacePanelTab.h"

namespace Kavrello {

// What the key bindings use of the right-hand panel's model: its four stores and the tab shown.
class KavrelloWorkspacePanelModelInterface {
public:
    virtual ~KavrelloWorkspacePanelModelInterface() = default;
    virtual FileTreePanelStoreInterface& fileTreeStore() = 0;
    virtual SearchPanelStoreInterface& searchStore() = 0;
    virtual GitPanelStoreInterface& gitStore() = 0;
    virtual WorktreesPanelStoreInterface& worktreeStore() = 0;
    virtual WorkspacePanelDomain::WorkspacePanelTab selectedTab() const = 0;
};

} // namespace Kavrello
