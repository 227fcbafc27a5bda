/*
 * Converts tabs to and from their raw strings. The switch holds the strings, and the reverse
 * look-up tries the tabs in turn and compares each one's string from that switch, so the two
 * directions agree on spelling.
 */
#include "WorkspacePanelDomain/WorkspacePanelTab.h"

namespace WorkspacePanelDomain {

QString rawValue(WorkspacePanelTab tab)
{
    switch (tab) {
    case WorkspacePanelTab::files:
        return QStringLiteral("files");
    case WorkspacePanelTab::search:
        return QStringLiteral("search");
    case WorkspacePanelTab::sourceControl:
        return QStringLiteral("sourceControl");
    case WorkspacePanelTab::worktrees:
        return QStringLiteral("worktrees");
    }
    return {};
}

std::optional<WorkspacePanelTab> workspacePanelTabFromRawValue(QStringView value)
{
    for (WorkspacePanelTab tab : allWorkspacePanelTabs) {
        if (rawValue(tab) == value)
            return tab;
    }
    return std::nullopt;
}

} // namespace WorkspacePanelDomain
