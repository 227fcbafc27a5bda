#pragma once

#include "WorkspacePanel/Stores/FileTreePanelStore.h"
#include "WorkspacePanel/Stores/GitPanelStore.h"
#include "WorkspacePanel/Stores/SearchPanelStore.h"

#include <memory>

// Sample stores for the preview: a small tree, two matches of "editor", and one repository with
// three changed files and one commit.
namespace WorkspacePanel::WorkspacePanelFixtures {

std::unique_ptr<FileTreePanelStore> fileTreeStore(std::shared_ptr<WorkspacePanelCommandBus> commandBus);
std::unique_ptr<SearchPanelStore> searchStore(std::shared_ptr<WorkspacePanelCommandBus> commandBus,
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers);
std::unique_ptr<GitPanelStore> gitStore(std::shared_ptr<WorkspacePanelCommandBus> commandBus);
// A bus whose handler ignores every command.
std::shared_ptr<WorkspacePanelCommandBus> commandBus();

} // namespace WorkspacePanel::WorkspacePanelFixtures
