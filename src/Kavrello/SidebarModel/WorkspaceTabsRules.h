#pragma once

#include "TerminalDomain/TerminalLayoutState.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QList>

namespace WorkspaceSidebar {

// The tabs panel's two pure rules: what a close request of a workspace does, and the order of a
// workspace's terminal rows.
namespace WorkspaceTabsRules {

enum class CloseDecision {
    // Close the workspace now.
    close,
    // Arm the close button; the next request closes.
    arm,
    // Ask in the close dialog.
    ask,
};

// With two or more workspaces the dialog asks; the only workspace closes at once when it holds
// fewer than two panes or its close is already armed, and arms otherwise.
CloseDecision closeDecision(qsizetype workspaceCount, qsizetype paneCount, bool armed);

// The activities in the layout's pane order (depth first, leading side first); panes that the
// layout does not hold come last, by pane id.
QList<TerminalProcessDomain::TerminalActivityDTO> orderedActivities(
    const TerminalDomain::TerminalLayoutState& layout, QList<TerminalProcessDomain::TerminalActivityDTO> activities);

} // namespace WorkspaceTabsRules

} // namespace WorkspaceSidebar
