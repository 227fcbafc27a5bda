#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace WorkspacePanelDomain {

// The tabs of the right-hand panel; stored as their raw values.
enum class WorkspacePanelTab {
    files,
    search,
    sourceControl,
    worktrees,
};

inline constexpr std::array<WorkspacePanelTab, 4> allWorkspacePanelTabs { WorkspacePanelTab::files,
    WorkspacePanelTab::search, WorkspacePanelTab::sourceControl, WorkspacePanelTab::worktrees };

QString rawValue(WorkspacePanelTab tab);
// Exact and case-sensitive: no tab for any other string.
std::optional<WorkspacePanelTab> workspacePanelTabFromRawValue(QStringView rawValue);

inline size_t qHash(WorkspacePanelTab tab, size_t seed = 0) { return ::qHash(rawValue(tab), seed); }

} // namespace WorkspacePanelDomain
