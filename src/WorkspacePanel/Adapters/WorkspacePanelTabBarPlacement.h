#pragma once

namespace WorkspacePanel {

// The side of the panel content on which its vertical tab bar stands.
enum class WorkspacePanelTabBarPlacement {
    leading,  // before the content, to its left
    trailing, // after the content, to its right
};

} // namespace WorkspacePanel
