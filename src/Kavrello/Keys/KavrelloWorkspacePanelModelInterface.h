#pragma once

#include "Kavrello/Keys/FileTreePanelStoreInterface.h"
#include "Kavrello/Keys/GitPanelStoreInterface.h"
#include "Kavrello/Keys/SearchPanelStoreInterface.h"
#include "Kavrello/Keys/WorktreesPanelStoreInterface.h"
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
