#pragma once

#include <QUuid>

#include <optional>

namespace TerminalDomain {

// What a restore of a window's stored areas starts from.
struct WorkspaceLifecycleSnapshot {
    int workspaceCount = 0;
    std::optional<QUuid> activeWorkspaceID;

    // No stored area, or no stored active area.
    bool isEmpty() const { return workspaceCount == 0 || !activeWorkspaceID; }

    bool operator==(const WorkspaceLifecycleSnapshot&) const = default;
};

} // namespace TerminalDomain
